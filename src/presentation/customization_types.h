// The customisation vocabulary: board models and piece sets (one enumeration for both), rooms,
// and the look a piece set is shown in.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace presentation {

enum class TypeBoard { Glass = 0, Metal = 1, Wood = 2, SecondWood = 3, Plastic = 4 };

enum class TypeEnvironment {
  Room = 0,
  Library = 1,
  SecondLibrary = 2,
  Office = 3,
  LoftOffice = 4,
  Caffe = 5,
  ConcertHall = 6,
  ClassRoom = 7,
  ConferenceHall = 8,
};

// The two looks of the pieces (the gameplay screen's switch).
enum class Dimension { TwoD = 0, ThreeD = 1 };

inline constexpr int kTypeBoardCount = 5;
inline constexpr int kTypeEnvironmentCount = 9;

std::string_view TypeBoardName(TypeBoard type);
std::string_view TypeEnvironmentName(TypeEnvironment type);
// The names the player reads ("DARK WOOD", "GRAND LIBRARY"); the stored names above stay.
std::string_view TypeBoardTitle(TypeBoard type);
std::string_view TypeEnvironmentTitle(TypeEnvironment type);
// Exact names ("Glass", "ConcertHall"); nullopt for anything else.
std::optional<TypeBoard> ParseTypeBoard(std::string_view name);
std::optional<TypeEnvironment> ParseTypeEnvironment(std::string_view name);

}  // namespace presentation
