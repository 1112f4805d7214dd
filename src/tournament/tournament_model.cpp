/*
 * Builds fresh career levels from per-level tables and turns a career into stored JSON text and
 * back. The level constructors and MakeTournament go through InitLevel, which leaves the field of
 * players empty. Writing has one path, shared by both JSON types. Reading has two: from_json
 * throws at the first member it cannot read, while ReadTournamentText carries on and collects the
 * names of such members. LoadStoredTournament applies the second to the preferences store and
 * passes the original text to KeepDamagedRecord before it returns.
 */
#include "tournament/tournament_model.h"

#include <array>
#include <numeric>
#include <stdexcept>

#include "platform/damaged_record.h"
#include "platform/prefs.h"

namespace {

// Indexed by the level's integer value, as are kTitles, kRooms, kFieldSizes and kRounds. A new
// level needs an entry in each, and the bound 5 written out in Index, TournamentSizeName and the
// two readers has to grow with them.
constexpr std::array<std::string_view, 5> kSizeNames = {"Local", "Regional", "National",
                                                        "International", "WorldChampionship"};
// Used in both directions: TournamentSkillName indexes it and ParseTournamentSkill returns the
// position of the match, so the order must stay that of the enumerators.
constexpr std::array<std::string_view, 6> kSkillNames = {"Beginner", "Easy",   "Intermediate",
                                                         "Advanced", "Expert", "Master"};
constexpr std::array<std::string_view, 5> kTitles = {
    "LOCAL TOURNAMENT", "REGIONAL TOURNAMENT", "NATIONAL TOURNAMENT", "INTERNATIONAL TOURNAMENT",
    "WORLD TOURNAMENT"};
constexpr std::array<TypeEnvironment, 5> kRooms = {
    TypeEnvironment::Caffe, TypeEnvironment::SecondLibrary, TypeEnvironment::ClassRoom,
    TypeEnvironment::ConferenceHall, TypeEnvironment::ConcertHall};
// The player comes on top of these counts. Regional has 11 + 1 = 12 entrants, an even number, so a
// round can pair everyone; International has 15 + 1 = 16, which its 4 rounds halve to 8, 4, 2 and
// 1.
constexpr std::array<int, 5> kFieldSizes = {3, 11, 19, 15, 1};
constexpr std::array<int, 5> kRounds = {3, 6, 8, 4, 5};

// Throws so that a value cast from an unchecked integer cannot read past a table. The name
// functions do their own test because they fall back to the decimal value.
int Index(TournamentSize size) {
  const int i = static_cast<int>(size);
  if (i < 0 || i >= 5) throw std::out_of_range("TournamentSize " + std::to_string(i));
  return i;
}

// One body serves nlohmann::json, which sorts its keys, and ordered_json, which keeps them in the
// order assigned here.
template <class Json>
void WriteTournament(Json& json, const BaseTournament& t) {
  json = Json::object();
  json["Location"] = static_cast<int>(t.Location);
  json["Skill"] = static_cast<int>(t.Skill);
  // Set before the loop so that an empty field is still written, as an empty array.
  json["Players"] = Json::array();
  for (const OpponentData& p : t.Players) json["Players"].push_back(Json(p));
  json["Point"] = t.Point;
  json["CurrentRound"] = t.CurrentRound;
  json["Rounds"] = t.Rounds;
  json["CurrentPlayer"] = t.CurrentPlayer;
  json["IsMatchEnded"] = t.IsMatchEnded;
}

// Without `bad` a member that does not read throws; with it, the member is named there and the
// field keeps its value.
template <class Enum>
void ReadEnum(const nlohmann::json& json, const char* name, Enum& field, int count,
              std::vector<std::string>* bad = nullptr) {
  auto it = json.find(name);
  if (it == json.end()) return;
  // -1 is outside every enum's range, so a read that fails without touching value leaves the field
  // alone.
  int value = -1;
  if (bad) {
    if (!ReadJsonMember(*it, value) || value < 0 || value >= count) bad->push_back(name);
    if (value >= 0 && value < count) field = static_cast<Enum>(value);
    return;
  }
  value = it->get<int>();
  // Tested before the cast, so the field is unchanged when this throws. For Skill, with count 6, a
  // stored 5 is Master and a stored 6 is refused.
  if (value < 0 || value >= count)
    throw std::invalid_argument(std::string("\"") + name +
                                "\" out of range: " + std::to_string(value));
  field = static_cast<Enum>(value);
}

template <class T>
void ReadMember(const nlohmann::json& json, const char* name, T& field,
                std::vector<std::string>* bad = nullptr) {
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!bad)
    it->get_to(field);
  else if (!ReadJsonMember(*it, field))
    bad->push_back(name);
}

}  // namespace

std::string TournamentSizeName(TournamentSize size) {
  const int i = static_cast<int>(size);
  return i >= 0 && i < 5 ? std::string(kSizeNames[i]) : std::to_string(i);
}

std::string TournamentSkillName(TournamentSkill skill) {
  const int i = static_cast<int>(skill);
  return i >= 0 && i < 6 ? std::string(kSkillNames[i]) : std::to_string(i);
}

std::optional<TournamentSkill> ParseTournamentSkill(std::string_view name) {
  for (std::size_t i = 0; i < kSkillNames.size(); ++i)
    if (kSkillNames[i] == name) return static_cast<TournamentSkill>(i);
  return std::nullopt;
}

std::string TournamentTitle(TournamentSize size) {
  return std::string(kTitles[Index(size)]);
}

TypeEnvironment TournamentRoom(TournamentSize size) {
  return kRooms[Index(size)];
}

std::string_view TournamentRoomName(TournamentSize size) {
  return TypeEnvironmentName(TournamentRoom(size));
}

int TournamentFieldSize(TournamentSize size) {
  return kFieldSizes[Index(size)];
}

float Total(const std::vector<float>& points) {
  // The start value must be a float: with an int 0 the running sum would lose its halves, and 1,
  // 0.5, 0.5 would give 1 instead of 2.
  return std::accumulate(points.begin(), points.end(), 0.0f);
}

std::string BaseTournament::ToString() const {
  std::string players;
  for (const OpponentData& p : Players) {
    // An empty string marks the first player, so no separator leads the list.
    if (!players.empty()) players += ", ";
    players += p.Name;
  }
  return "Location : " + TournamentSizeName(Location) + "; Players : " + players +
         "; Rounds : " + std::to_string(Rounds) + ";";
}

// Sets the round count from the level; the field is filled separately, as by Pairing::SetPlayers.
static void InitLevel(BaseTournament& t, TournamentSize size, TournamentSkill skill) {
  t.Location = size;
  t.Skill = skill;
  t.Rounds = kRounds[Index(size)];
  t.Players.clear();
  t.Point.clear();
  t.CurrentRound = 0;
  t.CurrentPlayer = 0;
}

LocalTournament::LocalTournament() {
  InitLevel(*this, TournamentSize::Local, TournamentSkill::Beginner);
}
RegionalTorunament::RegionalTorunament(TournamentSkill skill) {
  InitLevel(*this, TournamentSize::Regional, skill);
}
NationalTournament::NationalTournament(TournamentSkill skill) {
  InitLevel(*this, TournamentSize::National, skill);
}
InternationalTournament::InternationalTournament(TournamentSkill skill) {
  InitLevel(*this, TournamentSize::International, skill);
}
WorldWideTournament::WorldWideTournament(TournamentSkill skill) {
  InitLevel(*this, TournamentSize::WorldChampionship, skill);
}

BaseTournament MakeTournament(TournamentSize size, TournamentSkill skill) {
  switch (size) {
    case TournamentSize::Local: {
      // LocalTournament's constructor takes no difficulty and sets Beginner, so the requested one
      // is put in afterwards.
      LocalTournament t;
      t.Skill = skill;
      return t;
    }
    case TournamentSize::Regional:
      // The return keeps only the BaseTournament part, which loses nothing because the level types
      // add no fields of their own.
      return RegionalTorunament(skill);
    case TournamentSize::National:
      return NationalTournament(skill);
    case TournamentSize::International:
      return InternationalTournament(skill);
    case TournamentSize::WorldChampionship:
      return WorldWideTournament(skill);
  }
  // Reached only by a value that matches no enumerator, such as one cast from 7.
  throw std::out_of_range("TournamentSize " + std::to_string(static_cast<int>(size)));
}

void to_json(nlohmann::ordered_json& json, const BaseTournament& t) {
  WriteTournament(json, t);
}
void to_json(nlohmann::json& json, const BaseTournament& t) {
  WriteTournament(json, t);
}

// Reads straight into t: an absent member keeps what t already held, and an exception partway
// leaves the earlier members replaced.
void from_json(const nlohmann::json& json, BaseTournament& t) {
  if (!json.is_object()) throw std::invalid_argument("expected an object for BaseTournament");
  ReadEnum(json, "Location", t.Location, 5);
  ReadEnum(json, "Skill", t.Skill, 6);
  ReadMember(json, "Players", t.Players);
  ReadMember(json, "Point", t.Point);
  ReadMember(json, "CurrentRound", t.CurrentRound);
  ReadMember(json, "Rounds", t.Rounds);
  ReadMember(json, "CurrentPlayer", t.CurrentPlayer);
  ReadMember(json, "IsMatchEnded", t.IsMatchEnded);
}

std::string TournamentToText(const std::optional<BaseTournament>& tournament) {
  return tournament ? ToJsonText(*tournament) : std::string();
}

TournamentLoad TournamentFromText(std::string_view text) {
  // Empty text is not valid JSON, so without this test having no career would come back as a parse
  // error.
  if (text.empty()) return {};
  auto parsed = FromJsonText<BaseTournament>(text);
  if (!parsed) return {std::nullopt, parsed.error()};
  return {std::move(*parsed), {}};
}

LenientRead<BaseTournament> ReadTournamentText(std::string_view text,
                                               const std::vector<OpponentData>& catalogue) {
  LenientRead<BaseTournament> read{{}, {}, {}};
  auto parsed = ParseJsonObject(text);
  if (!parsed) {
    read.error = parsed.error();
    return read;
  }
  const nlohmann::json& json = *parsed;
  // The level first: the others default to a fresh level of it.
  std::vector<std::string> bad;
  // Stays Local when the stored level is absent or unreadable, so there is still a level to take
  // the defaults from.
  TournamentSize location = TournamentSize::Local;
  ReadEnum(json, "Location", location, 5, &bad);
  BaseTournament& t = read.value;
  // Has to come before the other reads, which overwrite its values. With Location 2 and no Rounds
  // member, the result keeps National's 8 rounds.
  t = MakeTournament(location, TournamentSkill::Beginner);
  ReadEnum(json, "Skill", t.Skill, 6, &bad);
  if (auto players = json.find("Players"); players != json.end())
    ReadOpponentList(*players, catalogue, "Players", t.Players, bad);
  ReadMember(json, "Point", t.Point, &bad);
  ReadMember(json, "CurrentRound", t.CurrentRound, &bad);
  ReadMember(json, "Rounds", t.Rounds, &bad);
  ReadMember(json, "CurrentPlayer", t.CurrentPlayer, &bad);
  ReadMember(json, "IsMatchEnded", t.IsMatchEnded, &bad);
  read.badMembers = std::move(bad);
  return read;
}

TournamentLoad LoadStoredTournament(PrefsStore& store, std::string_view key,
                                    const std::vector<OpponentData>& catalogue) {
  // HoldsString is asked first so that a value of another type does not count as no career; it
  // goes on to the read below.
  if (!store.HasKey(key) || (store.HoldsString(key) && store.GetString(key).empty())) return {};
  const std::string text = store.RawBytes(key).value_or("");
  LenientRead<BaseTournament> read = ReadTournamentText(text, catalogue);
  KeepDamagedRecord(store, key, "the tournament career", text, read,
                    read.error.empty() ? "what reads is kept, the rest starts afresh"
                                       : "the stored career is not used");
  // With an error set, read.value is just a default BaseTournament and must not be handed out as a
  // career.
  if (!read.error.empty()) return {std::nullopt, read.error};
  return {std::move(read.value), {}};
}
