#pragma once

#include <cstdint>

// Who plays whom on the abstract board (white is the human side against the engine).
enum class BoardMode : int32_t {
  // Given to Init it means: keep the current mode.
  Undefined = 0,
  PlayerVsPlayer = 1,
  PlayerVsEngine = 2,
  EngineVsPlayer = 3,
  EngineVsEngine = 4,
};

// Engine plays the computer side, or nobody does.
enum class AIMode : int32_t { Engine = 0, Natural = 1 };

enum class Turn : int32_t { Player = 0, Player2 = 1, Bot = 2 };
enum class Castling : int32_t { Long = 0, Short = 1 };

// How castling rights are written into the engine's position line.
enum class CastilngType : int32_t { Hard = 0, Soft = 1 };

// Which look the pieces are drawn in.
enum class GameDimension : int32_t { TwoD = 0, ThreeD = 1, None = 2 };
