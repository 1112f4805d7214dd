// The customisation vocabulary: board models and piece sets (one enumeration for both), rooms,
// and the look a piece set is shown in.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/looks.h"

namespace presentation {

using ::kTypeBoardCount;
using ::kTypeEnvironmentCount;
using ::ParseTypeBoard;
using ::ParseTypeEnvironment;
using ::TypeBoard;
using ::TypeBoardName;
using ::TypeEnvironment;
using ::TypeEnvironmentName;

// The two looks of the pieces (the gameplay screen's switch).
enum class Dimension { TwoD = 0, ThreeD = 1 };

// The names the player reads ("DARK WOOD", "GRAND LIBRARY"); the names (core/looks.h) stay.
std::string_view TypeBoardTitle(TypeBoard type);
std::string_view TypeEnvironmentTitle(TypeEnvironment type);

}  // namespace presentation
