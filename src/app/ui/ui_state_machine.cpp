#include "app/ui/ui_state_machine.h"

#include <array>
#include <string_view>

#include <spdlog/spdlog.h>

namespace {

constexpr std::array<std::string_view, 16> kViewNames = {"Menu",
                                                         "Tournament",
                                                         "ResultTournament",
                                                         "NewTournament",
                                                         "ChooseLocationTournament",
                                                         "Gameplay",
                                                         "Pause",
                                                         "GameOver",
                                                         "ReviewBoard",
                                                         "NewGame",
                                                         "PreGameCustomize",
                                                         "Customize",
                                                         "None",
                                                         "Library",
                                                         "GameReview",
                                                         "Training"};

}  // namespace

std::string UIViewStateName(UIViewState state) {
  const int value = static_cast<int>(state);
  if (value >= 0 && value < static_cast<int>(kViewNames.size()))
    return std::string(kViewNames[value]);
  return std::to_string(value);
}

std::string PopupTypeName(PopupType type) {
  switch (type) {
    case PopupType::Login:
      return "Login";
    case PopupType::Profile:
      return "Profile";
    case PopupType::Promotion:
      return "Promotion";
    case PopupType::Settings:
      return "Settings";
    case PopupType::About:
      return "About";
    case PopupType::Loader:
      return "Loader";
    case PopupType::Brackest:
      return "Brackest";
    case PopupType::VisualBrackest:
      return "VisualBrackest";
    case PopupType::ResultWorldTournament:
      return "ResultWorldTournament";
    case PopupType::None:
      return "None";
    case PopupType::PhotoScene:
      return "PhotoScene";
    case PopupType::FileChooser:
      return "FileChooser";
  }
  return std::to_string(static_cast<int>(type));
}

namespace state_machine_detail {

void LogMissingElement(const platform::SceneObject& child) {
  spdlog::warn("State machine: \"{}\" carries no element and is left out", child.Path());
}

void LogUnknownKind(int kind) {
  spdlog::error("State machine: no element carries kind {}; the current one stays shown", kind);
}

}  // namespace state_machine_detail
