// The composition root gives every consumer what it needs: one row per injected field, and
// every screen and popup kind carried by an element of its machine.
#include <gtest/gtest.h>

#include <functional>

#include "app/game_root.h"
#include "app/ui/warning.h"
#include "platform/prefs.h"
#include "session/cg_game_over_script.h"
#include "session/promotion_view.h"

namespace {

// One row of the table below. The two strings only label the row in test names and failure
// messages. Despite its name, set assigns nothing: it is a predicate that returns true when the
// field is filled.
struct Injection {
  const char* consumer;
  const char* field;
  std::function<bool(GameRoot&)> set;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Injection. Without it a failing row would be printed as raw bytes.
void PrintTo(const Injection& i, std::ostream* os) {
  *os << i.consumer << "." << i.field;
}

// Builds one root for the whole suite instead of one per row. Whatever a row changes in the root
// stays changed for the rows after it, so a predicate must not count on a fresh state.
class Wiring : public ::testing::TestWithParam<Injection> {
 protected:
  static void SetUpTestSuite() {
    platform = new PlatformContext();
    GameRootOptions options;
    options.startEngine = false;
    // The root is constructed on the platform context, so the context has to exist first;
    // TearDownTestSuite deletes them in the opposite order.
    root = new GameRoot(*platform, options);
  }
  static void TearDownTestSuite() {
    delete root;
    root = nullptr;
    delete platform;
    platform = nullptr;
  }
  static PlatformContext* platform;
  static GameRoot* root;
};
PlatformContext* Wiring::platform = nullptr;
GameRoot* Wiring::root = nullptr;

TEST_P(Wiring, TheFieldIsFilled) {
  EXPECT_TRUE(GetParam().set(*root)) << GetParam().consumer << "." << GetParam().field;
}

const SessionServices& Board(GameRoot& r) {
  return r.Board().Services();
}

// Rows that compare addresses prove that the consumer got this root's own object; rows that test
// against nullptr prove only that something was injected. Prefer the address where the root
// exposes the object.
INSTANTIATE_TEST_SUITE_P(
    Root, Wiring,
    ::testing::Values(
        Injection{"cgChessBoardScript", "input",
                  [](GameRoot& r) { return Board(r).input != nullptr; }},
        Injection{"cgChessBoardScript", "camera",
                  [](GameRoot& r) { return Board(r).camera != nullptr; }},
        Injection{"cgChessBoardScript", "menu",
                  [](GameRoot& r) { return &Board(r).menu->Flags() == &r.Menu().flags; }},
        Injection{"cgChessBoardScript", "tournament",
                  [](GameRoot& r) { return Board(r).tournament != nullptr; }},
        Injection{"cgChessBoardScript", "gameplay/pause",
                  [](GameRoot& r) { return Board(r).ui == &r.Ui(); }},
        Injection{"cgChessBoardScript", "analytics/records",
                  [](GameRoot& r) { return Board(r).records != nullptr; }},
        Injection{"cgChessBoardScript", "musicManager",
                  [](GameRoot& r) { return Board(r).musicManager != nullptr; }},
        Injection{"cgChessBoardScript", "promotion",
                  [](GameRoot& r) { return Board(r).promotion == &r.Promotion(); }},
        Injection{"cgChessBoardScript", "gameOver",
                  [](GameRoot& r) { return Board(r).gameOver == &r.GameOver(); }},
        Injection{"cgChessBoardScript", "reviewBoard",
                  [](GameRoot& r) { return r.Board().ReviewBoard() == &r.Review(); }},
        Injection{"PromotionView", "popupStateMachine",
                  [](GameRoot& r) { return r.Promotion().popupStateMachine == &r.Ui(); }},
        Injection{"PromotionView", "musicManager",
                  [](GameRoot& r) { return r.Promotion().musicManager != nullptr; }},
        Injection{"PromotionView", "gameplayView",
                  [](GameRoot& r) { return r.Promotion().gameplayView == &r.Ui(); }},
        Injection{"screens", "menu", [](GameRoot& r) { return r.UiServices().menu == &r.Menu(); }},
        Injection{"screens", "session",
                  [](GameRoot& r) { return r.UiServices().session == &r.Session(); }},
        Injection{"screens", "sessionUi",
                  [](GameRoot& r) { return r.UiServices().sessionUi == &r.Ui(); }},
        Injection{"screens", "sound", [](GameRoot& r) { return r.UiServices().sound != nullptr; }},
        Injection{"screens", "analytics",
                  [](GameRoot& r) { return r.UiServices().analytics != nullptr; }},
        Injection{"screens", "router",
                  [](GameRoot& r) { return r.UiServices().router == &r.Router(); }},
        Injection{"screens", "warning",
                  [](GameRoot& r) { return r.UiServices().warning == &r.Router().Question(); }},
        Injection{"Warning", "musicManager",
                  [](GameRoot& r) {
                    // The question popup's answers click: press one and hear it.
                    Warning& w = r.Router().Question();
                    w.SetData("t", "x", Answer([] {}, "OK"));
                    // Makes Check the latest sound, so a Click at the end of the list can only
                    // come from the button press that follows.
                    r.Board().Services().musicManager->PlaySound(SoundType::Check);
                    w.AnswerButton(0).Press();
                    const auto& recent = r.Sound().RecentSounds();
                    // The emptiness test comes first because back() on an empty container is
                    // undefined.
                    return !recent.empty() &&
                           static_cast<int>(recent.back()) == static_cast<int>(SoundType::Click);
                  }}),
    [](const ::testing::TestParamInfo<Injection>& info) {
      // Test names may hold only letters, digits and underscores, and must be unique within the
      // suite: "cgChessBoardScript" with "gameplay/pause" becomes
      // cgChessBoardScript_gameplay_pause. Two rows with the same consumer and field would clash.
      std::string name = std::string(info.param.consumer) + "_" + info.param.field;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Uses a root of its own, untouched by the rows above. The expectations don't stop the test, so
// one run names every missing element.
TEST(WiringKinds, EveryScreenAndPopupKindHasItsElement) {
  PlatformContext platform;
  GameRootOptions options;
  options.startEngine = false;
  GameRoot root(platform, options);
  // Relies on the view states being numbered from 0 without gaps and on None coming last; a state
  // placed after None would not be checked.
  for (int v = 0; v < static_cast<int>(UIViewState::None); ++v)
    EXPECT_NE(root.Router().FindScreen(static_cast<UIViewState>(v)), nullptr)
        << UIViewStateName(static_cast<UIViewState>(v));
  // Popup kinds are listed by hand, so a new one has to be added here to be covered. Unlike the
  // screens, None is expected to have an element too.
  for (PopupType t : {PopupType::Login, PopupType::Profile, PopupType::Promotion,
                      PopupType::Settings, PopupType::About, PopupType::Loader, PopupType::Brackest,
                      PopupType::VisualBrackest, PopupType::ResultWorldTournament, PopupType::None})
    EXPECT_NE(root.Router().FindPopup(t), nullptr) << PopupTypeName(t);
}

}  // namespace
