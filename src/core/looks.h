// The board models, piece sets and rooms by name: one enumeration for the board models and the
// piece sets, one for the rooms, and one name table each. The scene, the menus, the tournament's
// levels, script mode and the console all read these; a stored choice is the enumeration value.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

inline constexpr int kTypeBoardCount = 5;
inline constexpr int kTypeEnvironmentCount = 9;

// The names, in enumeration order.
inline constexpr std::array<std::string_view, kTypeBoardCount> kTypeBoardNames = {
    "Glass", "Metal", "Wood", "SecondWood", "Plastic"};
inline constexpr std::array<std::string_view, kTypeEnvironmentCount> kTypeEnvironmentNames = {
    "Room",  "Library",     "SecondLibrary", "Office",        "LoftOffice",
    "Caffe", "ConcertHall", "ClassRoom",     "ConferenceHall"};

// "Unknown" for a value outside the enumeration.
constexpr std::string_view TypeBoardName(TypeBoard type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kTypeBoardNames.size() ? kTypeBoardNames[i] : std::string_view("Unknown");
}
constexpr std::string_view TypeEnvironmentName(TypeEnvironment type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kTypeEnvironmentNames.size() ? kTypeEnvironmentNames[i] : std::string_view("Unknown");
}

// Exact names ("Glass", "ConcertHall"); nullopt for anything else.
constexpr std::optional<TypeBoard> ParseTypeBoard(std::string_view name) {
  for (std::size_t i = 0; i < kTypeBoardNames.size(); ++i)
    if (kTypeBoardNames[i] == name) return static_cast<TypeBoard>(i);
  return std::nullopt;
}
constexpr std::optional<TypeEnvironment> ParseTypeEnvironment(std::string_view name) {
  for (std::size_t i = 0; i < kTypeEnvironmentNames.size(); ++i)
    if (kTypeEnvironmentNames[i] == name) return static_cast<TypeEnvironment>(i);
  return std::nullopt;
}

// The names joined by "|", as usage lines list the choices ("Glass|Metal|...").
template <std::size_t N>
std::string NameChoices(const std::array<std::string_view, N>& names) {
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += '|';
    out += name;
  }
  return out;
}
