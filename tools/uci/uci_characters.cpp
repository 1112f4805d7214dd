#include "uci_characters.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "opponents/opponent_data.h"
#include "platform/paths.h"

namespace {

// The file name the game's engine bridge gives a book.
std::string BookFileName(AiBook book) {
  std::string name = AiBookName(book);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "quickqueen") return "quick_queen";
  if (name == "fpawner") return "f-pawner";
  return name;
}

std::vector<UciCharacter> FromCatalogue(const std::string& text) {
  std::vector<UciCharacter> out;
  JsonResult<HelperAiData> parsed = ParseHelperAiData(text);
  if (!parsed) return out;
  for (const OpponentData& d : parsed->Data) {
    if (d.Name.empty()) continue;
    if (std::any_of(out.begin(), out.end(), [&](const auto& c) { return c.name == d.Name; }))
      continue;
    out.push_back({d.Name, std::clamp(d.Level, 0, 25), AiPersonalityName(d.Personality),
                   BookFileName(d.Book)});
  }
  return out;
}

}  // namespace

std::vector<UciCharacter> LoadCharacters() {
  for (const char* name : {"opponents/catalogue.json", "opponents.json"}) {
    std::optional<std::filesystem::path> path = FindAsset(name);
    if (!path) continue;
    std::ifstream in(*path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<UciCharacter> characters = FromCatalogue(text.str());
    if (!characters.empty()) return characters;
  }
  std::vector<UciCharacter> levels;
  for (int level = 0; level <= 25; ++level)
    levels.push_back({"Level " + std::to_string(level), level, "Default", "balanced"});
  return levels;
}

std::string BookDirectory() {
  if (std::optional<std::filesystem::path> books = FindAsset("books")) return books->string();
  return "books";
}
