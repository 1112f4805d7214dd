/*
 * Counts the playing time in whole seconds and keeps it as text in the prefs store. Load turns the
 * stored text into seconds through Parse, Tick adds to the count in memory, and only Save, which
 * Clear and a failed Load also call, writes it back. Ticks since the last Save are therefore lost
 * on the next Load.
 */
#include "tournament/tournament_total_game_timer.h"

#include <charconv>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/prefs.h"

namespace {

std::optional<std::vector<std::int64_t>> Numbers(std::string_view text, char separator) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing separator yields one last empty part, which is
  // refused: "1:2:" gives none, not two numbers. Empty text is refused the same way.
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || value < 0)
      return std::nullopt;
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

}  // namespace

std::optional<std::int64_t> TournamentTotalGameTimer::Parse(std::string_view text) {
  if (auto n = Numbers(text, '.'); n && n->size() == 1) return (*n)[0];
  // The date fields only have to be numbers: "2020.01.15.03.25.10" gives 3 * 3600 + 25 * 60 + 10 =
  // 12310.
  if (auto n = Numbers(text, '.'); n && n->size() == 6) {
    const auto h = (*n)[3], m = (*n)[4], s = (*n)[5];
    if (h < 24 && m < 60 && s < 60) return h * 3600 + m * 60 + s;
    return std::nullopt;
  }
  if (auto n = Numbers(text, ':'); n && n->size() == 3) {
    const auto h = (*n)[0], m = (*n)[1], s = (*n)[2];
    // Hours have no upper limit here, as GetTime can write "27:05:09", which reads back as 97509.
    if (m < 60 && s < 60) return h * 3600 + m * 60 + s;
  }
  return std::nullopt;
}

std::int64_t TournamentTotalGameTimer::Load() {
  PrefsStore& store = Store();
  if (!store.HasKey(Key)) {
    _seconds = 0;
    return _seconds;
  }
  const std::string text = store.GetString(Key);
  if (auto seconds = Parse(text)) {
    _seconds = *seconds;
  } else {
    spdlog::error(
        "Career clock: stored text \"{}\" is unreadable; kept under \"{}\", the clock "
        "starts at 00:00:00",
        text, UnreadableKey);
    // Copied aside first, because the Save below overwrites Key with "0".
    store.SetString(UnreadableKey, text);
    _seconds = 0;
    Save();
  }
  return _seconds;
}

void TournamentTotalGameTimer::Save() {
  Store().SetString(Key, std::to_string(_seconds));
}

void TournamentTotalGameTimer::Clear() {
  _seconds = 0;
  Save();
}

void TournamentTotalGameTimer::Tick() {
  if (!_isPaused) ++_seconds;
}

std::string TournamentTotalGameTimer::GetTime() const {
  return fmt::format("{:02}:{:02}:{:02}", Hours(), Minutes(), SecondsOfMinute());
}
