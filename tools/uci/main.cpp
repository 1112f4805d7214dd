// velmora-uci: the game's characters as a UCI engine. Speaks UCI on stdin and stdout; the
// engine program behind it is found as the game finds it (VELMORA_ENGINE and
// VELMORA_ENGINE_ARGS, else stockfish).
//
//   velmora-uci [--engine COMMAND] [--character NAME] [--list]

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/engine_process.h"
#include "engine/line_queue.h"
#include "uci_server.h"

namespace {

// A client line longer than this is dropped: no command needs it, and reading it whole would
// let a client take the machine's memory.
constexpr size_t kMaxClientLine = 64 * 1024;

constexpr const char* kUsage =
    "usage: velmora-uci [--engine COMMAND] [--character NAME] [--list]\n";

// Reads stdin line by line into `input`, at most kMaxClientLine bytes a line.
void ReadInput(kt::LineQueue& input, std::atomic<bool>& ended) {
  std::string line;
  bool dropping = false;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      if (dropping) continue;
      if (line.size() < kMaxClientLine) {
        line += static_cast<char>(c);
        continue;
      }
      input.Push(kt::kLineTooLong);
      line.clear();
      line.shrink_to_fit();
      dropping = true;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!dropping) input.Push(std::move(line));
    line.clear();
    dropping = false;
  }
  if (!dropping && !line.empty()) input.Push(std::move(line));
  ended = true;
}

}  // namespace

int main(int argc, char** argv) {
  kt::KtEngine::Settings settings = kt::KtEngine::SettingsFromEnvironment();
  std::string character;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--engine" && i + 1 < argc) {
      settings.engine = argv[++i];
    } else if (arg == "--character" && i + 1 < argc) {
      character = argv[++i];
      if (!UciServer::FindCharacter(LoadCharacters(), character)) {
        std::fprintf(stderr, "velmora-uci: no character named '%s' (see velmora-uci --list)\n",
                     character.c_str());
        return 2;
      }
    } else if (arg == "--list") {
      for (const UciCharacter& c : LoadCharacters())
        std::printf("%s\t%d\t%s\t%s\n", c.name.c_str(), c.level, c.personality.c_str(),
                    c.book.c_str());
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

  auto server = std::make_unique<UciServer>(
      LoadCharacters(), BookDirectory(),
      [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      },
      character);
  server->Start(settings);

  // stdin is read on its own thread so that searches are stopped on time while no input comes.
  kt::LineQueue input;
  std::atomic<bool> inputEnded{false};
  std::thread reader([&] { ReadInput(input, inputEnded); });
  reader.detach();

  using namespace std::chrono_literals;
  bool endSeen = false;
  // Once input has ended, what it asked for is answered within the engine's own limits.
  const auto afterEnd = settings.searchLimit + settings.handshakeTimeout + 5s;
  std::chrono::steady_clock::time_point giveUpAt;
  while (true) {
    bool quit = false;
    while (std::optional<std::string> line = input.TryPop()) {
      if (*line == kt::kLineTooLong) {
        std::printf("info string error: a line longer than %zu bytes was dropped\n",
                    kMaxClientLine);
        std::fflush(stdout);
        continue;
      }
      if (!server->HandleClientLine(*line)) {
        quit = true;
        break;
      }
    }
    if (quit) break;
    if (!endSeen && inputEnded && input.Size() == 0) {
      endSeen = true;
      giveUpAt = std::chrono::steady_clock::now() + afterEnd;
      server->EndOfInput();
    }
    if (endSeen && (server->Idle() || std::chrono::steady_clock::now() > giveUpAt)) break;
    server->Poll(5ms);
  }
  server.reset();  // ends the engine process
  std::fflush(stdout);
  // The reader may still block on stdin; leaving without joining it is fine.
  std::_Exit(0);
}
