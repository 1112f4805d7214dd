// Compiled with the session layer's include folders by the layering test: the session may
// not see the app, so the build must refuse this file.
#include "session/cg_chess_board_script.h"
#include "app/game_root.h"
