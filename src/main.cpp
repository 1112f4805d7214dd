// Velmora Chess: parses the command line and runs the game loop.
#include <cstdio>

int main() {
  std::puts("velmora " VELMORA_VERSION);
  return 0;
}
