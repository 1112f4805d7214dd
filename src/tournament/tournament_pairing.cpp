/*
 * Fills a level's field, picks the player's next opponent and simulates the other games of a
 * round. SetPlayers comes first; PickOppenent then gives an index into Players, and
 * SetOpponentPoints, or SetInternationalOpponentPoints for the knock-out, takes the opponent's
 * index, adds results for the other members and marks the opponent as met. The next pick reads
 * those marks and point lists, so the order of Players must not change during a level.
 */
#include "tournament/tournament_pairing.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace Tournament::Pairing {

namespace {

int ClosestOnPoints(const BaseTournament& t) {
  const float player = Total(t.Point);
  int best = -1;
  float bestGap = 0;
  for (std::size_t i = 0; i < t.Players.size(); ++i) {
    const float gap = std::fabs(Total(t.Players[i].TournamentPoints) - player);
    // The strict comparison keeps the earliest member on a tie: with the player on 2 and members
    // on 3, 1.5 and 2.5, the gaps are 1, 0.5 and 0.5 and index 1 wins. Members already met count
    // too.
    if (best < 0 || gap < bestGap) {
      best = static_cast<int>(i);
      bestGap = gap;
    }
  }
  return best;
}

int SwissPairing(const BaseTournament& t) {
  const int found = FindPotentialOpponent(t);
  if (found >= 0) return found;
  spdlog::error(
      "Tournament pairing: every member of the {} field has been met; a member is met "
      "again",
      TournamentSizeName(t.Location));
  return ClosestOnPoints(t);
}

// The members walked for a round's simulated games: the field in order without `skip`.
template <class Keep>
std::vector<int> Walk(const BaseTournament& t, int skip, Keep keep) {
  // Holds indices, not copies, so that the callers can write results into t.Players. Neighbours in
  // this list play each other.
  std::vector<int> walked;
  for (std::size_t i = 0; i < t.Players.size(); ++i)
    if (static_cast<int>(i) != skip && keep(t.Players[i])) walked.push_back(static_cast<int>(i));
  return walked;
}

bool Valid(const BaseTournament& t, int index) {
  return index >= 0 && index < static_cast<int>(t.Players.size());
}

}  // namespace

void SetPlayers(BaseTournament& t, const std::vector<OpponentData>& catalogue, int level, int count,
                SkillRandom& random) {
  // Returning here also protects the modulo below from a division by zero.
  if (catalogue.empty()) {
    spdlog::error("Tournament: the opponent catalogue is empty; the {} field stays empty",
                  TournamentSizeName(t.Location));
    return;
  }
  std::vector<std::size_t> order(catalogue.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  if (static_cast<int>(catalogue.size()) < count)
    spdlog::warn("Tournament: {} catalogue entries for a field of {}; characters are reused",
                 catalogue.size(), count);
  // The index wraps around the shuffled order: with 10 entries and a count of 11, the last member
  // is the first character again. Members are appended, so the field should be empty beforehand.
  for (int i = 0; i < count; ++i) {
    const OpponentData& entry = catalogue[order[static_cast<std::size_t>(i) % order.size()]];
    t.Players.emplace_back(entry.Name, entry.Personality, entry.Book, level, entry.Icon,
                           entry.Country, entry.Gender);
  }
}

int PickOppenent(const BaseTournament& t) {
  if (t.Players.empty()) return -1;
  switch (t.Location) {
    case TournamentSize::WorldChampionship:
      return 0;
    case TournamentSize::International: {
      // CurrentPlayer decides only the first pairing here; later rounds go by points.
      if (t.CurrentRound == 0 && Valid(t, t.CurrentPlayer)) return t.CurrentPlayer;
      float max = 0;
      // Each simulated win adds 1 to InternationalPoint and a loss adds nothing, so the members on
      // the highest total are those still in the knock-out. Whole numbers make the == below exact.
      for (const OpponentData& p : t.Players) max = std::max(max, Total(p.InternationalPoint));
      spdlog::info("MAX {} International", max);
      for (std::size_t i = 0; i < t.Players.size(); ++i)
        if (Total(t.Players[i].InternationalPoint) == max && !t.Players[i].IsPlayerEnemy)
          return static_cast<int>(i);
      spdlog::error("Tournament pairing: no unbeaten computer player left in the knock-out");
      for (std::size_t i = 0; i < t.Players.size(); ++i)
        if (!t.Players[i].IsPlayerEnemy) return static_cast<int>(i);
      return 0;
    }
    case TournamentSize::Regional:
    case TournamentSize::National:
      if (t.CurrentRound == 0 && Valid(t, t.CurrentPlayer)) return t.CurrentPlayer;
      return SwissPairing(t);
    case TournamentSize::Local:
      // At this level CurrentPlayer decides every round, and pairing by points steps in only when
      // the index lies outside the field.
      if (Valid(t, t.CurrentPlayer)) return t.CurrentPlayer;
      return SwissPairing(t);
  }
  return -1;
}

// Searches for an unmet member at a growing distance from the player's total. Being behind is
// tried in full before being ahead: with the player on 2 and unmet members on 2.5 and 1, offsets 0
// and 0.5 find nothing and 1.0 finds the member on 1. Totals and offsets are multiples of 0.5, so
// the float comparison is exact.
int FindPotentialOpponent(const BaseTournament& t) {
  const float player = Total(t.Point);
  float highest = 0;
  for (const OpponentData& p : t.Players) highest = std::max(highest, Total(p.TournamentPoints));
  auto find = [&](float offset) {
    for (std::size_t i = 0; i < t.Players.size(); ++i) {
      const OpponentData& p = t.Players[i];
      if (!p.IsPlayerEnemy && Total(p.TournamentPoints) + offset == player)
        return static_cast<int>(i);
    }
    return -1;
  };
  // Level, then behind by 0.5 up to 20 points.
  for (float offset = 0; offset <= 20.0f; offset += 0.5f)
    if (int found = find(offset); found >= 0) return found;
  // Ahead by 0.5, 1, ... until no member can be that far ahead.
  for (float offset = -0.5f; player - offset <= highest; offset -= 0.5f)
    if (int found = find(offset); found >= 0) return found;
  return -1;
}

void SetOpponentPoints(BaseTournament& t, int opponent, SkillRandom& random) {
  const std::vector<int> walked = Walk(t, opponent, [](const OpponentData&) { return true; });
  std::uniform_int_distribution<int> d3(0, 2);
  for (std::size_t i = 0; i < walked.size(); i += 2) {
    OpponentData& first = t.Players[static_cast<std::size_t>(walked[i])];
    // An odd number of walked members leaves the last one without a partner. A full field of 11
    // minus the opponent gives 10 and no bye, but an opponent index of -1 skips nobody and the
    // eleventh member gets one.
    if (i + 1 == walked.size()) {
      spdlog::info("Tournament: {} has a bye", first.Name);
      first.TournamentPoints.push_back(1.0f);
      break;
    }
    OpponentData& second = t.Players[static_cast<std::size_t>(walked[i + 1])];
    const int d = d3(random);
    // Win, loss and draw are equally likely, and the second member gets the remainder, so each
    // game hands out exactly one point.
    const float result = d == 0 ? 0.0f : d == 1 ? 1.0f : 0.5f;
    first.TournamentPoints.push_back(result);
    second.TournamentPoints.push_back(1.0f - result);
  }
  // The mark keeps FindPotentialOpponent from choosing this member again. The opponent's own
  // result is not added here.
  if (Valid(t, opponent)) t.Players[static_cast<std::size_t>(opponent)].IsPlayerEnemy = true;
}

void SetInternationalOpponentPoints(BaseTournament& t, int opponent, SkillRandom& random) {
  spdlog::info("SetInternationalOpponentPoints");
  // CurrentRound must still be the number of matches won before this one. Of 15 members, 14 play
  // in round 0 and 7 reach a total of 1; in round 1 those 7 less the opponent give 3 on 2, and in
  // round 2 one is left on 3 for the last match.
  const float round = static_cast<float>(t.CurrentRound);
  const bool firstRound = t.CurrentRound == 0;
  const std::vector<int> walked = Walk(t, opponent, [&](const OpponentData& p) {
    return firstRound || Total(p.InternationalPoint) >= round;
  });
  std::uniform_int_distribution<int> d2(0, 1);
  for (std::size_t i = 0; i < walked.size(); i += 2) {
    OpponentData& first = t.Players[static_cast<std::size_t>(walked[i])];
    if (i + 1 == walked.size()) {
      spdlog::info("Tournament: {} goes through on a bye", first.Name);
      first.InternationalPoint.push_back(1.0f);
      break;
    }
    OpponentData& second = t.Players[static_cast<std::size_t>(walked[i + 1])];
    (d2(random) == 1 ? first : second).InternationalPoint.push_back(1.0f);
  }
  if (Valid(t, opponent)) {
    OpponentData& o = t.Players[static_cast<std::size_t>(opponent)];
    // The opponent's game points are emptied, while InternationalPoint stays. The mark below then
    // takes the member out of later picks even when its total equals the highest.
    o.TournamentPoints.clear();
    o.IsPlayerEnemy = true;
  }
}

}  // namespace Tournament::Pairing
