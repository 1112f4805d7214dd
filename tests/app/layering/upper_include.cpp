// Compiled with the session library's include folders by the layering test: its own headers
// are found,
#include "session/cg_chess_board_script.h"

// but the session may not see the app, so the build must refuse this one.
#include "app/game_root.h"
