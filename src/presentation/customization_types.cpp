/*
 * Looks up the title the player reads for a board or room; the order of each table must match the
 * values of its enumeration.
 */
#include "presentation/customization_types.h"

namespace presentation {

namespace {
constexpr std::array<std::string_view, kTypeBoardCount> kBoardTitles = {"GLASS", "METAL", "WOOD",
                                                                        "DARK WOOD", "PLASTIC"};
constexpr std::array<std::string_view, kTypeEnvironmentCount> kRoomTitles = {
    "HOME", "LIBRARY",      "GRAND LIBRARY", "OFFICE",         "LOFT OFFICE",
    "CAFE", "CONCERT HALL", "CLASSROOM",     "CONFERENCE HALL"};
}  // namespace

std::string_view TypeBoardTitle(TypeBoard type) {
  // A negative value becomes a huge index here, so the single size test also turns it into an
  // empty title.
  const auto i = static_cast<std::size_t>(type);
  return i < kBoardTitles.size() ? kBoardTitles[i] : std::string_view("");
}

std::string_view TypeEnvironmentTitle(TypeEnvironment type) {
  const auto i = static_cast<std::size_t>(type);
  return i < kRoomTitles.size() ? kRoomTitles[i] : std::string_view("");
}

}  // namespace presentation
