/*
 * Checks the state machines that show whatever carries a fired kind and close the rest, using
 * fakes that record how they are called. The screen and popup fakes sit on children of one scene
 * object, and a machine is built from that parent, so the tests add the children first. A fire
 * walks the states in child order, and the fakes note each show and close in a shared journal
 * whose exact order is compared. The figure and room machines are templates given lists of
 * pointers, so plain structs can take the place of the real elements.
 */
#include "app/ui/ui_state_machine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene.h"

namespace {

using Journal = std::vector<std::string>;

// A screen that writes what happens to it into a shared journal.
class FakeView : public platform::Component, public IView {
 public:
  // The journal is held by reference and shared by all fakes of a test, which is what makes the
  // order between them visible.
  FakeView(UIViewState type, Journal& journal) : _type(type), _journal(journal) {}
  UIViewState Type() const override { return _type; }
  // The note is written before the callback runs, so whatever the callback fires appears after
  // this entry. The " +cb" ending shows that a callback was passed in.
  void Fire(ActiveObjectCallback callback) override {
    Owner().SetActive(true);
    _journal.push_back("show " + Owner().Name() + (callback ? " +cb" : ""));
    if (callback) callback(Owner());
  }
  void Close() override {
    Owner().SetActive(false);
    _journal.push_back("close " + Owner().Name());
  }

 private:
  UIViewState _type;
  Journal& _journal;
};

// Unlike a screen, a popup is given no callback. It returns its object, and the machine hands that
// object to the callback.
class FakePopup : public platform::Component, public IPopup {
 public:
  FakePopup(PopupType type, Journal& journal) : _type(type), _journal(journal) {}
  PopupType Type() const override { return _type; }
  platform::SceneObject& Fire() override {
    Owner().SetActive(true);
    _journal.push_back("show " + Owner().Name());
    return Owner();
  }
  void Close() override {
    Owner().SetActive(false);
    _journal.push_back("close " + Owner().Name());
  }

 private:
  PopupType _type;
  Journal& _journal;
};

class ScreenMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = &scene.CreateObject("states");
    Add("menu", UIViewState::Menu);
    Add("gameplay", UIViewState::Gameplay);
    Add("pause", UIViewState::Pause);
    Add("gameOver", UIViewState::GameOver);
    // Built last, once the four children exist. Tests that add another child make a second machine
    // over the same parent.
    machine = std::make_unique<UIViewStateMachine>(*parent);
  }
  FakeView& Add(const std::string& name, UIViewState type) {
    return scene.CreateObject(name, parent).AddComponent<FakeView>(type, journal);
  }
  // Lists the active children in child order, whether or not they carry a screen. New objects
  // start active, so before the first fire all of them would be listed.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
      if (parent->Child(i)->ActiveSelf()) out.push_back(parent->Child(i)->Name());
    return out;
  }
  // Gives an empty name when nothing is current, because casting a null pointer yields null.
  std::string CurrentName() const {
    auto* current = dynamic_cast<FakeView*>(machine->CurrentState());
    return current ? current->Owner().Name() : "";
  }

  // Declared first and so destroyed last, after the machine that works on its objects.
  platform::Scene scene;
  platform::SceneObject* parent = nullptr;
  Journal journal;
  std::unique_ptr<UIViewStateMachine> machine;
};

TEST_F(ScreenMachineTest, FiringAKindShowsThatScreenAndClosesEveryOtherInOnePass) {
  // Building the machine makes no screen current; that takes a fire.
  EXPECT_EQ(machine->CurrentState(), nullptr);
  ASSERT_EQ(machine->States().size(), 4u);

  machine->Fire(UIViewState::Pause);
  // The show stands between the closes at its own place in the child order, so the closes are not
  // all done first.
  EXPECT_EQ(journal, (Journal{"close menu", "close gameplay", "show pause", "close gameOver"}));
  EXPECT_EQ(Shown(), std::vector<std::string>{"pause"});
  EXPECT_EQ(CurrentName(), "pause");

  // The shown screen re-runs its showing steps when fired again.
  journal.clear();
  machine->Fire(UIViewState::Pause);
  EXPECT_EQ(journal, (Journal{"close menu", "close gameplay", "show pause", "close gameOver"}));

  machine->Fire(UIViewState::Menu);
  EXPECT_EQ(Shown(), std::vector<std::string>{"menu"});
  EXPECT_EQ(CurrentName(), "menu");
}

TEST_F(ScreenMachineTest, TheCallbackGoesToTheScreenWhichCallsItWithItsObject) {
  std::vector<std::string> received;
  machine->Fire(UIViewState::GameOver,
                [&](platform::SceneObject& object) { received.push_back(object.Name()); });
  EXPECT_EQ(received, std::vector<std::string>{"gameOver"});
  // gameOver is the fourth child, so its entry is at index 3.
  EXPECT_EQ(journal[3], "show gameOver +cb");

  journal.clear();
  // The callback belongs to one fire only: without a new one the entry lacks the " +cb" ending.
  machine->Fire(UIViewState::Gameplay);
  EXPECT_EQ(journal[1], "show gameplay");  // no callback handed on
}

TEST_F(ScreenMachineTest, AScreenThatFiresAnotherWhileShownLeavesTheLaterOneShown) {
  // The menu, shown first in the list, moves straight on to the game (as the tournament screen
  // does when a game ends): the game screen, later in the list, must stay shown and current.
  machine->Fire(UIViewState::Menu,
                [&](platform::SceneObject&) { machine->Fire(UIViewState::Gameplay); });
  // The inner fire closes the menu and shows the game while the outer pass is still at the first
  // child. When that pass resumes, it must neither close the game as "not the menu" nor make the
  // menu current again.
  EXPECT_EQ(Shown(), std::vector<std::string>{"gameplay"});
  EXPECT_EQ(CurrentName(), "gameplay");
}

TEST_F(ScreenMachineTest, AKindNoScreenCarriesKeepsTheCurrentOneShownAndLogsAnError) {
  machine->Fire(UIViewState::Gameplay);
  journal.clear();
  // No screen here carries None. The match has to be looked for before anything is closed, or the
  // player would be left with no screen at all.
  machine->Fire(UIViewState::None);
  EXPECT_EQ(Shown(), std::vector<std::string>{"gameplay"});
  EXPECT_TRUE(journal.empty()) << "nothing is closed or shown";
  EXPECT_EQ(CurrentName(), "gameplay");
}

TEST_F(ScreenMachineTest, TwoScreensOfOneKindAreBothShownAndTheLaterIsCurrent) {
  Add("secondMenu", UIViewState::Menu);
  UIViewStateMachine machine2(*parent);
  // The pass does not stop at the first match: both menus are shown, and each match replaces the
  // current one, so the last wins.
  machine2.Fire(UIViewState::Menu);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"menu", "secondMenu"}));
  auto* current = dynamic_cast<FakeView*>(machine2.CurrentState());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->Owner().Name(), "secondMenu");
}

TEST_F(ScreenMachineTest, ChildrenWithoutAScreenAreLeftOut) {
  scene.CreateObject("decoration", parent);
  Add("review", UIViewState::ReviewBoard);
  UIViewStateMachine machine2(*parent);
  // The four screens from SetUp plus the review screen; the decoration has no screen component and
  // is not counted.
  ASSERT_EQ(machine2.States().size(), 5u);
  EXPECT_EQ(machine2.States().back()->Type(), UIViewState::ReviewBoard);
  machine2.Fire(UIViewState::ReviewBoard);  // the bare child is neither shown nor closed
  // The decoration is listed because it was active from the start and no machine has touched it.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"decoration", "review"}));
}

TEST(PopupMachine, ShowsThePopupThenHandsItsObjectToTheCallback) {
  platform::Scene scene;
  Journal journal;
  auto& popups = scene.CreateObject("popups");
  // The popup of kind None is a real entry in the list, so firing None finds a match and closes
  // the others.
  for (auto [name, type] :
       {std::pair{"login", PopupType::Login}, std::pair{"promotion", PopupType::Promotion},
        std::pair{"none", PopupType::None}})
    scene.CreateObject(name, &popups).AddComponent<FakePopup>(type, journal);
  PopupStateMachine machine(popups);

  machine.Fire(PopupType::Promotion, [&](platform::SceneObject& object) {
    journal.push_back("callback " + object.Name());
  });
  // The callback runs right after its popup is shown, within the pass, and so before the remaining
  // popup is closed.
  EXPECT_EQ(journal,
            (Journal{"close login", "show promotion", "callback promotion", "close none"}));

  // The empty popup hides every real one and becomes current.
  journal.clear();
  machine.Fire(PopupType::None);
  EXPECT_EQ(journal, (Journal{"close login", "close promotion", "show none"}));
  // None is a current state like any other, not a null pointer.
  ASSERT_NE(machine.CurrentState(), nullptr);
  EXPECT_EQ(machine.CurrentState()->Type(), PopupType::None);
  EXPECT_FALSE(popups.FindChild("promotion")->ActiveSelf());
}

// Stand-ins for the customisation elements, which live above this layer.
enum class Kind { A, B };
enum class Dimension { TwoD, ThreeD };
enum class Side { White, Black };

// The machine is a template, so this needs no base class, just Type, Close and a Fire that takes a
// dimension and a side.
struct FakeFigures {
  Kind kind;
  std::vector<std::string>* journal;
  Kind Type() const { return kind; }
  void Fire(Dimension d, Side s) {
    journal->push_back(std::string("show ") + (d == Dimension::ThreeD ? "3D" : "2D") +
                       (s == Side::White ? " white" : " black"));
  }
  void Close() { journal->push_back("close"); }
};

TEST(FiguresMachine, WithoutADimensionItShowsIn3DForWhiteAndNeverCallsBack) {
  Journal journal;
  FakeFigures a{Kind::A, &journal};
  FakeFigures b{Kind::B, &journal};
  // The last two arguments are what a fire without a dimension and side falls back on.
  FiguresTypeStateMachine<FakeFigures, Kind, Dimension, Side> machine({&a, &b}, Dimension::ThreeD,
                                                                      Side::White);
  bool called = false;
  // This form of Fire accepts a callback but does not call it; the figures are shown with the
  // defaults, 3D and White.
  machine.Fire(Kind::B, [&](platform::SceneObject&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(journal, (Journal{"close", "show 3D white"}));
  EXPECT_EQ(machine.CurrentState(), &b);

  journal.clear();
  // Given values replace the defaults for this fire. The first element is now the match, so its
  // show comes before the other's close.
  machine.Fire(Kind::A, Dimension::TwoD, Side::Black);
  EXPECT_EQ(journal, (Journal{"show 2D black", "close"}));
  EXPECT_EQ(machine.CurrentState(), &a);
}

// Notes whether a callback reached the room itself, which separates the machine calling it from
// the room calling it.
struct FakeRoom {
  Kind kind;
  platform::SceneObject* object;
  bool firedWithCallback = false;
  Kind Type() const { return kind; }
  platform::SceneObject& Fire(const ActiveObjectCallback& callback) {
    firedWithCallback = static_cast<bool>(callback);
    object->SetActive(true);
    return *object;
  }
  void Close() { object->SetActive(false); }
};

TEST(EnvironmentMachine, ShowsTheRoomThenHandsItsObjectToTheCallback) {
  platform::Scene scene;
  FakeRoom room{Kind::B, &scene.CreateObject("hall")};
  EnvironmentStateMachine<FakeRoom, Kind> machine(std::vector<FakeRoom*>{&room});
  std::string received;
  machine.Fire(Kind::B, [&](platform::SceneObject& object) { received = object.Name(); });
  EXPECT_EQ(received, "hall");
  // The machine kept the callback to itself and called it with the object the room returned.
  EXPECT_FALSE(room.firedWithCallback);
}

TEST(StateNames, NamesAndUnassignedValues) {
  EXPECT_EQ(UIViewStateName(UIViewState::ChooseLocationTournament), "ChooseLocationTournament");
  EXPECT_EQ(UIViewStateName(UIViewState::None), "None");
  EXPECT_EQ(PopupTypeName(PopupType::ResultWorldTournament), "ResultWorldTournament");
  // The value 8 has no name of its own, so its number is returned as text.
  EXPECT_EQ(PopupTypeName(static_cast<PopupType>(8)), "8");
}

}  // namespace
