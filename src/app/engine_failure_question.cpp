#include "app/engine_failure_question.h"

#include "app/game_root.h"
#include "platform/player_notices.h"
#include "session/player_toggles.h"
#include "session/uci_provider.h"

void AskAfterEngineFailure(GameRoot& root, const std::string& reason,
                           std::function<void()> tryAgain) {
  platform::FrameLoop& loop = root.Loop();
  // Answers run on the next frame: the popup closes after its answer, and must not close the
  // question that a failed retry brings back.
  auto later = [&loop](std::function<void()> action) {
    return [&loop, action] { loop.NextFrame(action); };
  };
  cgMenuScript& menu = root.Menu();
  Answer second;
  if (root.Tournament().IsStarted()) {
    second = Answer(later([&menu] {
                      menu.LeaveTournamentBoard();
                      menu.ResetTournamentBoard(true);
                      menu.OpenMainPanel();
                    }),
                    "Leave the game");
  } else if (root.Session().MovesMade() > 0 && toggles::TakeBacksAllowed(root.Platform().Prefs())) {
    second = Answer(later([&menu] { menu.RevertLastMove(); }), "Take back");
  } else {
    // Nothing of the player's to take back: the game is stored as it stands.
    second = Answer(later([&menu] {
                      menu.ResetBoard(false, true);
                      menu.OpenMainPanel();
                    }),
                    "Leave the game");
  }
  Warning& question = root.Router().Question();
  question.SetData("Warning", reason, Answer(later(tryAgain), "Try again"), second);
  // Closing the question without an answer tries again, so the game never waits unasked.
  question.ClearBackListener();
  question.AddListenerToBack(later(std::move(tryAgain)));
  question.Fire();
}

void EngineMissingNotice::Update(GameRoot& root) {
  if (_told || !root.Engine()) return;
  const std::string missing = root.Engine()->Unavailable();
  ui::Router& router = root.Router();
  if (missing.empty() || router.CurrentScreen() != UIViewState::Menu ||
      router.CurrentPopup() != PopupType::None || router.QuestionShown())
    return;
  _told = true;
  root.Platform().Notices().Post(
      NoticeKind::EngineMissing,
      missing + " Games against the computer wait until one is installed or set.");
}
