/*
 * Turns opponents into JSON and back, and gives the enumerations their names. Enumerations are
 * stored as integers, and one writer template serves both JSON types, so the two hold the same
 * members. Reading has two modes that share the same helpers: without a `bad` list a member of the
 * wrong type throws, with one its name is collected and the field keeps what it held. The lenient
 * list reader builds on this by copying the base entry of the same name first, so missing or
 * unreadable members fall back to it.
 */
#include "opponents/opponent_data.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <spdlog/spdlog.h>

namespace {

// A name's place in these tables is its enumerator's value. Saved records hold that number, so new
// names belong at the end: one inserted before "Gambit" would make a stored 3 mean a different
// book. The authored catalogue is matched against these exact spellings.
constexpr std::array<std::string_view, 11> kBookNames = {
    "Begginer", "Classical",  "Positional", "Gambit", "Balanced",  "Winger",
    "Offbeat",  "QuickQueen", "Fpawner",    "Indian", "Aggressive"};
constexpr std::array<std::string_view, 8> kPersonalityNames = {
    "Beginner", "Default", "Defensive", "Positional", "Aggressive", "Active", "Endgame", "Human"};
constexpr std::array<std::string_view, 5> kClassificationNames = {
    "Adaptive", "Beginner", "Intermediate", "Advanced", "Master"};

// A value outside the table gives its digits, such as "11" for a book, so the caller gets text for
// any value and the index stays in bounds.
template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int value) {
  if (value >= 0 && value < static_cast<int>(N)) return std::string(names[value]);
  return std::to_string(value);
}

// A template because nlohmann's plain and ordered JSON are separate types; the ordered one keeps
// the members in the sequence written here.
template <class Json>
void WriteOpponent(Json& json, const OpponentData& d) {
  json = Json::object();
  json["Name"] = d.Name;
  json["Clasification"] = static_cast<int>(d.Clasification);
  json["Personality"] = static_cast<int>(d.Personality);
  json["Book"] = static_cast<int>(d.Book);
  json["CountryName"] = d.CountryName;
  json["Description"] = d.Description;
  json["Gender"] = d.Gender;
  json["Adapt"] = d.Adapt;
  json["Level"] = d.Level;
  json["Rating"] = d.Rating;
  json["Country"] = d.Country;
  json["Icon"] = d.Icon;
  json["Played"] = d.Played;
  json["Loosed"] = d.Loosed;
  json["InternationalPoint"] = d.InternationalPoint;
  json["TournamentPoints"] = d.TournamentPoints;
  json["Lose"] = d.Lose;
  json["Win"] = d.Win;
  json["Draw"] = d.Draw;
  json["IsPlayerEnemy"] = d.IsPlayerEnemy;
}

// Without `bad` a member of the wrong type throws; with it, the member is named there and the
// field keeps its value.
template <class Json, class T>
void ReadMember(const Json& json, const char* name, T& field,
                std::vector<std::string>* bad = nullptr) {
  auto it = json.find(name);
  // An absent member is no error in either mode, so a record that lacks a newer field still reads
  // and the field keeps its value.
  if (it == json.end()) return;
  if (!bad) {
    it->get_to(field);
  } else if (!ReadJsonMember(*it, field)) {
    bad->push_back(name);
  }
}

// An integer that names no enumerator keeps the field as it is, so one odd value does not
// cost the whole stored catalogue (with `bad`, the member is named there).
template <class Json, class Enum>
void ReadEnum(const Json& json, const char* name, Enum& field, int count,
              std::vector<std::string>* bad = nullptr) {
  // The two modes differ for an integer out of range as well: Book = 11 with a count of 11 is
  // listed in `bad` when there is one, and otherwise just logged. Only a value that is not an
  // integer throws.
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!it->is_number_integer()) {
    if (bad) {
      bad->push_back(name);
      return;
    }
    throw std::invalid_argument(std::string("\"") + name + "\" is not an integer");
  }
  // Read at full width and checked before the cast, so 4294967297 is refused instead of being cut
  // down to 1.
  const auto value = it->template get<long long>();
  if (value < 0 || value >= count) {
    if (bad) {
      bad->push_back(name);
      return;
    }
    spdlog::warn("Opponent record: \"{}\" = {} names nothing; kept {}", name, value,
                 static_cast<int>(field));
    return;
  }
  field = static_cast<Enum>(value);
}

// Country and Icon are written but not read back, so `d` keeps the pictures it came with. A record
// that is no object throws even when `bad` is given, which is why ReadOpponentList tests for that
// first.
template <class Json>
void ReadOpponent(const Json& json, OpponentData& d, std::vector<std::string>* bad = nullptr) {
  if (!json.is_object()) throw std::invalid_argument("expected an object for OpponentData");
  ReadMember(json, "Name", d.Name, bad);
  ReadEnum(json, "Clasification", d.Clasification, static_cast<int>(kClassificationNames.size()),
           bad);
  ReadEnum(json, "Personality", d.Personality, static_cast<int>(kPersonalityNames.size()), bad);
  ReadEnum(json, "Book", d.Book, static_cast<int>(kBookNames.size()), bad);
  ReadMember(json, "CountryName", d.CountryName, bad);
  ReadMember(json, "Description", d.Description, bad);
  ReadMember(json, "Gender", d.Gender, bad);
  ReadMember(json, "Adapt", d.Adapt, bad);
  ReadMember(json, "Level", d.Level, bad);
  ReadMember(json, "Rating", d.Rating, bad);
  ReadMember(json, "Played", d.Played, bad);
  ReadMember(json, "Loosed", d.Loosed, bad);
  ReadMember(json, "InternationalPoint", d.InternationalPoint, bad);
  ReadMember(json, "TournamentPoints", d.TournamentPoints, bad);
  ReadMember(json, "Lose", d.Lose, bad);
  ReadMember(json, "Win", d.Win, bad);
  ReadMember(json, "Draw", d.Draw, bad);
  ReadMember(json, "IsPlayerEnemy", d.IsPlayerEnemy, bad);
}

}  // namespace

std::string AiBookName(AiBook book) {
  return NameOf(kBookNames, static_cast<int>(book));
}
std::string AiPersonalityName(AiPersonality personality) {
  return NameOf(kPersonalityNames, static_cast<int>(personality));
}
std::string AiClassificationName(AiClassification classification) {
  return NameOf(kClassificationNames, static_cast<int>(classification));
}

// Clasification and Rating are not set from `level` here; they keep their defaults until the
// caller fills them. The icon comes before the country, the reverse of Copy, and since both have
// the same type the compiler will not notice a swap.
OpponentData::OpponentData(std::string name, AiPersonality personality, AiBook book,
                           std::int32_t level, OpponentPicture icon, OpponentPicture country,
                           std::string gender)
    : Name(std::move(name)),
      Personality(personality),
      Book(book),
      Gender(std::move(gender)),
      Adapt("OFF"),
      Level(level),
      Country(std::move(country)),
      Icon(std::move(icon)) {}

// A copy of the record and history with empty pictures; the overload below puts the given ones in
// their place.
OpponentData OpponentData::Copy() const {
  OpponentData copy = *this;
  copy.Country.clear();
  copy.Icon.clear();
  return copy;
}

// Both pictures are taken by value, so Restore can pass those of the very entry it then overwrites
// with the result.
OpponentData OpponentData::Copy(OpponentPicture country, OpponentPicture icon) const {
  OpponentData copy = *this;
  copy.Country = std::move(country);
  copy.Icon = std::move(icon);
  return copy;
}

void to_json(nlohmann::json& json, const OpponentData& data) {
  WriteOpponent(json, data);
}
void to_json(nlohmann::ordered_json& json, const OpponentData& data) {
  WriteOpponent(json, data);
}
void from_json(const nlohmann::json& json, OpponentData& data) {
  ReadOpponent(json, data);
}
void from_json(const nlohmann::ordered_json& json, OpponentData& data) {
  ReadOpponent(json, data);
}

// Clears the games played and their results, but leaves InternationalPoint, TournamentPoints,
// IsPlayerEnemy and Rating as they are.
void AiDatas::ResetPlayers() {
  for (auto& opponent : Opponents) {
    opponent.Played = false;
    opponent.Loosed = false;
    opponent.Lose = 0;
    opponent.Win = 0;
    opponent.Draw = 0;
  }
}

JsonResult<HelperAiData> ParseHelperAiData(std::string_view text) {
  return FromJsonText<HelperAiData>(text);
}

// Appends one opponent for each object in the list, in order, and does not merge repeated names;
// Restore deals with those. `out` and `bad` are added to, not cleared.
void ReadOpponentList(const nlohmann::json& list, const std::vector<OpponentData>& base,
                      std::string_view where, std::vector<OpponentData>& out,
                      std::vector<std::string>& bad) {
  if (!list.is_array()) {
    bad.emplace_back(where);
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index counts skipped entries too, so it points at the place in the stored text: a Level
    // of the wrong type in the third entry is reported as "Data[2].Level".
    const std::string entryName = std::string(where) + "[" + std::to_string(i) + "]";
    const nlohmann::json& entry = list[i];
    if (!entry.is_object()) {
      bad.push_back(entryName);
      continue;
    }
    OpponentData opponent;
    // The name is looked up before the other members are read, because the matching base entry
    // must be in place for them to fall back on. With no match, or no readable name, the fallback
    // is a default OpponentData.
    if (auto name = entry.find("Name"); name != entry.end() && name->is_string()) {
      auto match = std::find_if(base.begin(), base.end(), [&](const OpponentData& d) {
        return d.Name == name->get_ref<const std::string&>();
      });
      if (match != base.end()) opponent = *match;
    }
    std::vector<std::string> entryBad;
    ReadOpponent(entry, opponent, &entryBad);
    for (const std::string& member : entryBad) bad.push_back(entryName + "." + member);
    out.push_back(std::move(opponent));
  }
}

// `error` is set only when the text as a whole does not parse as an object, and the list is then
// empty. Smaller damage goes to `badMembers` beside the opponents that could be read. An object
// without "Data" gives an empty list and no complaint.
LenientRead<HelperAiData> ReadHelperAiData(std::string_view text,
                                           const std::vector<OpponentData>& base) {
  LenientRead<HelperAiData> read{{}, {}, {}};
  auto parsed = ParseJsonObject(text);
  if (!parsed) {
    read.error = parsed.error();
    return read;
  }
  if (auto data = parsed->find("Data"); data != parsed->end())
    ReadOpponentList(*data, base, "Data", read.value.Data, read.badMembers);
  return read;
}
