/*
 * Turns the game's opponent catalogue into the list a UCI client picks from, and finds the folder
 * of their books. LoadCharacters() falls back to plain skill levels, so its list is never empty.
 */
#include "uci_characters.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "opponents/opponent_catalogue.h"
#include "opponents/opponent_data.h"
#include "platform/paths.h"

namespace {

// The file name the game's engine bridge gives a book.
std::string BookFileName(AiBook book) {
  std::string name = AiBookName(book);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The two names whose files are spelled differently from the lowercased book name.
  if (name == "quickqueen") return "quick_queen";
  if (name == "fpawner") return "f-pawner";
  return name;
}

}  // namespace

std::vector<UciCharacter> LoadCharacters() {
  // The game's own catalogue; the bare levels when it cannot be read.
  if (JsonResult<AiDatas> catalogue = LoadCatalogue()) {
    std::vector<UciCharacter> out;
    for (const OpponentData& d : catalogue->Opponents) {
      if (d.Name.empty()) continue;
      // Clients choose by name, so the first opponent with a name wins.
      if (std::any_of(out.begin(), out.end(), [&](const auto& c) { return c.name == d.Name; }))
        continue;
      // Levels outside the range are pulled in: 30 becomes 25.
      out.push_back({d.Name, std::clamp(d.Level, 0, 25), AiPersonalityName(d.Personality),
                     BookFileName(d.Book)});
    }
    // A catalogue without a single named opponent also falls through to the levels.
    if (!out.empty()) return out;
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
