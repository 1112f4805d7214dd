#include "presentation/customization_types.h"

namespace presentation {

namespace {
constexpr std::array<std::string_view, kTypeBoardCount> kBoardNames = {"Glass", "Metal", "Wood",
                                                                       "SecondWood", "Plastic"};
constexpr std::array<std::string_view, kTypeEnvironmentCount> kRoomNames = {
    "Room",  "Library",     "SecondLibrary", "Office",        "LoftOffice",
    "Caffe", "ConcertHall", "ClassRoom",     "ConferenceHall"};
constexpr std::array<std::string_view, kTypeBoardCount> kBoardTitles = {"GLASS", "METAL", "WOOD",
                                                                        "DARK WOOD", "PLASTIC"};
constexpr std::array<std::string_view, kTypeEnvironmentCount> kRoomTitles = {
    "HOME", "LIBRARY",      "GRAND LIBRARY", "OFFICE",         "LOFT OFFICE",
    "CAFE", "CONCERT HALL", "CLASSROOM",     "CONFERENCE HALL"};
}  // namespace

std::string_view TypeBoardTitle(TypeBoard type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kBoardTitles.size() ? kBoardTitles[i] : std::string_view("");
}

std::string_view TypeEnvironmentTitle(TypeEnvironment type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kRoomTitles.size() ? kRoomTitles[i] : std::string_view("");
}

std::string_view TypeBoardName(TypeBoard type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kBoardNames.size() ? kBoardNames[i] : std::string_view("Unknown");
}

std::string_view TypeEnvironmentName(TypeEnvironment type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kRoomNames.size() ? kRoomNames[i] : std::string_view("Unknown");
}

std::optional<TypeBoard> ParseTypeBoard(std::string_view name) {
  for (std::size_t i = 0; i < kBoardNames.size(); ++i)
    if (kBoardNames[i] == name) return static_cast<TypeBoard>(i);
  return std::nullopt;
}

std::optional<TypeEnvironment> ParseTypeEnvironment(std::string_view name) {
  for (std::size_t i = 0; i < kRoomNames.size(); ++i)
    if (kRoomNames[i] == name) return static_cast<TypeEnvironment>(i);
  return std::nullopt;
}

}  // namespace presentation
