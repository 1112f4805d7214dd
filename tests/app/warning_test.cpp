/*
 * Checks the popup end to end: texts and answers go in through SetData or the public fields, Fire
 * shows them, and a press on an answer, the back button or the background closes it again. The
 * fixture puts one Warning in a scene and lets its answers and click sound write to a shared
 * journal. Entries are marked "(open)" while the popup is still shown, so the journal's text and
 * order prove the sequence of action, close and click.
 */
#include "app/ui/warning.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/frame_loop.h"
#include "platform/scene.h"

namespace {

class WarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    warning = &scene.CreateObject("warning").AddComponent<Warning>();
    // The lambda asks IsShown when the sound plays, not now, so a plain "click" means the popup
    // had already closed by then.
    warning->SetClickSound([this] {
      journal.push_back(std::string("click") + (warning->IsShown() ? " (open)" : ""));
    });
    // Starting inactive makes a later IsShown the work of Fire, not of the object's creation.
    warning->Owner().SetActive(false);
  }
  Answer Logged(const std::string& name) {
    return Answer([this, name] { journal.push_back(name + (warning->IsShown() ? " (open)" : "")); },
                  name);
  }

  platform::Scene scene;
  Warning* warning = nullptr;
  std::vector<std::string> journal;
};

TEST_F(WarningTest, TwoAnswersShowTwoButtonsAndAPressRunsActionCloseClickInOrder) {
  warning->SetData("Leave game?", "Your progress is saved.", Logged("Yes"), Logged("No"));
  platform::SceneObject& object = warning->Fire();
  EXPECT_EQ(&object, &warning->Owner());
  EXPECT_TRUE(warning->IsShown());
  EXPECT_EQ(warning->TitleLabel(), "Leave game?");
  EXPECT_EQ(warning->BodyLabel(), "Your progress is saved.");
  EXPECT_TRUE(warning->AnswerButton(0).IsShown());
  EXPECT_TRUE(warning->AnswerButton(1).IsShown());
  EXPECT_FALSE(warning->AnswerButton(2).IsShown());
  EXPECT_EQ(warning->AnswerButton(0).Label(), "Yes");
  EXPECT_EQ(warning->AnswerButton(1).Label(), "No");

  // A non-zero spacing is set first, so the 0 read after the press shows that closing reset it.
  warning->SetSpaceInLayoutGroup(12.0f);
  EXPECT_TRUE(warning->AnswerButton(1).Press());
  // The action runs while the popup is still open; closing then drops the answer listeners.
  EXPECT_EQ(journal, (std::vector<std::string>{"No (open)", "click"}));
  EXPECT_FALSE(warning->IsShown());
  EXPECT_EQ(warning->SpaceInLayoutGroup(), 0.0f);
  EXPECT_EQ(warning->AnswerButton(0).ListenerCount(), 0u);

  // Showing it again binds the answers anew.
  journal.clear();
  warning->Fire();
  warning->AnswerButton(0).Press();
  EXPECT_EQ(journal, (std::vector<std::string>{"Yes (open)", "click"}));
}

TEST_F(WarningTest, AnOmittedAnswerOnlyHidesItsButton) {
  warning->SetData("Q1", "", Logged("A"), Logged("B"), Logged("C"));
  warning->SetData("Q2", "", Logged("D"));
  warning->Fire();
  EXPECT_FALSE(warning->AnswerButton(1).IsShown());
  EXPECT_FALSE(warning->AnswerButton(2).IsShown());
  ASSERT_TRUE(warning->ThirdAnswer.has_value());
  EXPECT_EQ(warning->ThirdAnswer->Text, "C");  // the old record stays in the field
  // Button 2 still has the old "C" record behind it, yet its press returns false, runs nothing and
  // leaves the popup open.
  EXPECT_FALSE(warning->AnswerButton(2).Press());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(warning->IsShown());
}

TEST_F(WarningTest, BackAndBackgroundCloseAndAlsoRunAnAddedListener) {
  warning->SetData("Q", "", Logged("A"));
  for (WarningButton* button : {&warning->BackButton(), &warning->BackgroundButton()}) {
    warning->Fire();
    button->Press();
    EXPECT_FALSE(warning->IsShown());
  }
  // Neither way out counts as an answer: "A" did not run and no click was logged.
  EXPECT_TRUE(journal.empty());

  warning->AddListenerToBack([this] { journal.push_back("back"); });
  for (WarningButton* button : {&warning->BackButton(), &warning->BackgroundButton()}) {
    warning->Fire();
    button->Press();
    EXPECT_FALSE(warning->IsShown());
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"back", "back"}));

  journal.clear();
  warning->ClearBackListener();
  warning->Fire();
  warning->BackButton().Press();
  EXPECT_FALSE(warning->IsShown());
  EXPECT_TRUE(journal.empty());
}

TEST_F(WarningTest, TheFirstUpdateRefreshesTheFields) {
  warning->Owner().SetActive(true);
  // The fields are written directly, without SetData or Fire, so only the update can bring them to
  // the labels.
  warning->Title = "Hello";
  warning->FirstAnswer = Logged("OK");
  platform::Time time;
  scene.Update(time);
  EXPECT_EQ(warning->TitleLabel(), "Hello");
  EXPECT_EQ(warning->AnswerButton(0).Label(), "OK");

  warning->Title = "Changed";
  scene.Update(time);  // later updates leave the labels alone
  EXPECT_EQ(warning->TitleLabel(), "Hello");
}

}  // namespace
