// The window of a test as the game's own: a root without the engine, drawn and keyed as main
// wires it, at a given size.
#pragma once

#include <string>

#include "app/game_root.h"
#include "app/window_app.h"

inline GameRootOptions TestRootOptions(int width, int height) {
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = width;
  options.viewportHeight = height;
  return options;
}

inline WindowAppOptions TestWindowOptions(GameRoot& root, int width, int height) {
  WindowAppOptions options;
  options.width = width;
  options.height = height;
  options.vsync = false;
  options.drawUi = [&root] { root.DrawScreens(); };
  options.onKey = [&root](const std::string& key) { return root.Router().Key(key); };
  return options;
}
