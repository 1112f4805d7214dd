// The rules that make a level's field and keep it moving: who is in the field, whom the player
// meets next, and how the computer players' own games come out. Those games are never played on a
// board; their results are drawn when the player's game of the round has been recorded.
#pragma once

#include <vector>

#include "tournament/skill_matrix.h"
#include "tournament/tournament_model.h"

namespace Tournament::Pairing {

using Tournament::Skill::SkillRandom;

// Makes the field: `count` records from the catalogue in a random order, all at `level`. A
// catalogue shorter than `count` is gone through again, so a field is always full: the same
// character may then stand in a field more than once, each copy with its own standings. An empty
// catalogue leaves the field empty (logged as an error).
void SetPlayers(BaseTournament& t, const std::vector<OpponentData>& catalogue, int level, int count,
                SkillRandom& random);

// The player's opponent for the next game, as an index into `Players`; -1 when the field is
// empty. When no unmet member is left, a member is met again and an error line says so.
int PickOppenent(const BaseTournament& t);

// The Swiss pairing: the first unmet member level on points, else one behind (smallest gap
// first, up to 20 points), else one ahead (smallest lead first). -1 when every member has been
// met; the search always ends.
int FindPotentialOpponent(const BaseTournament& t);

// The rest of a Swiss round after the player's game against `opponent`: the other members in
// field order play in pairs (first and second, third and fourth, ...), each game won, lost or
// drawn with equal chance. A member left without a partner gets a bye worth 1 point. Marks
// `opponent` as met.
void SetOpponentPoints(BaseTournament& t, int opponent, SkillRandom& random);

// The rest of a knock-out round after the player has beaten `opponent`: the computer players
// still in play, in field order, meet in pairs and one of each pair goes through (a round won
// adds 1 to InternationalPoint). A member left without a partner goes through on a bye. Clears
// `opponent`'s match points and marks it knocked out. Reads CurrentRound before it is advanced.
void SetInternationalOpponentPoints(BaseTournament& t, int opponent, SkillRandom& random);

}  // namespace Tournament::Pairing
