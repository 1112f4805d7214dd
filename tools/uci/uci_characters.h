#pragma once

#include <string>
#include <vector>

// One character a UCI client can pick: the engine settings an opponent of the game plays with.
struct UciCharacter {
  std::string name;
  int level = 0;                        // the engine's 0..25 skill
  std::string personality = "Default";  // a personality name the engine layer knows
  std::string book;                     // file name in the books folder; empty: no book
};

// The game's opponents from the authored catalogue, in gallery order; when no catalogue is
// installed, one character per skill level ("Level 0" .. "Level 25") with the default style.
std::vector<UciCharacter> LoadCharacters();

// The book folder beside the installed assets ("books" when none is found).
std::string BookDirectory();
