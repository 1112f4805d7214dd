// The steps a player takes through the menus into the tournament career, shared by the script
// runner and the screens' buttons.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

class GameRoot;

namespace play {

// The difficulty for the next career ("Beginner" ... "Master"); false for another name.
bool SetTournamentSkill(GameRoot& root, const std::string& name);
// From the main menu into the tournament, past the login popup when it is due and the new-career
// and location screens, to the next game of the career (a new career when none is under way).
// Fails, with the reason, when no game could be started.
Result<Done> StartTournamentGame(GameRoot& root);
// The career as one tab-separated line, then one line per field member.
std::vector<std::string> DescribeTournament(GameRoot& root);

}  // namespace play
