// velmora-uci: the game's characters as a UCI engine. Speaks UCI on stdin and stdout; the
// engine program behind it is found as the game finds it (VELMORA_ENGINE, else stockfish).
//
//   velmora-uci [--engine PATH] [--list]

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "engine/line_queue.h"
#include "uci_server.h"

int main(int argc, char** argv) {
  kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--engine" && i + 1 < argc) {
      settings.engine = argv[++i];
    } else if (arg == "--list") {
      for (const UciCharacter& c : LoadCharacters())
        std::printf("%s\t%d\t%s\t%s\n", c.name.c_str(), c.level, c.personality.c_str(),
                    c.book.c_str());
      return 0;
    } else {
      std::fprintf(stderr, "usage: velmora-uci [--engine PATH] [--list]\n");
      return 2;
    }
  }

  auto server =
      std::make_unique<UciServer>(LoadCharacters(), BookDirectory(), [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      });
  server->Start(settings);

  // stdin is read on its own thread so that searches are stopped on time while no input comes.
  kt::LineQueue input;
  std::atomic<bool> inputEnded{false};
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      input.Push(line);
    }
    inputEnded = true;
  });
  reader.detach();

  using namespace std::chrono_literals;
  while (true) {
    bool quit = false;
    while (std::optional<std::string> line = input.TryPop()) {
      if (!server->HandleClientLine(*line)) {
        quit = true;
        break;
      }
    }
    if (quit || (inputEnded && input.Size() == 0)) break;
    server->Poll(5ms);
  }
  server.reset();  // ends the engine process
  std::fflush(stdout);
  // The reader may still block on stdin; leaving without joining it is fine.
  std::_Exit(0);
}
