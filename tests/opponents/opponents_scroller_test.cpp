/*
 * Checks the opponent gallery: which card is selected, what the labels show, what reaches the
 * engine and what is stored. The fixture fills a catalogue with eight predictable opponents and
 * passes hooks that write each outgoing call into its own members, so a test acts on the gallery
 * and then reads those members. Building a gallery already selects a card, taken from the stored
 * index if that is valid. Pressing a card changes the selection, but the index is written only by
 * a separate store call. The last tests cover the size and fading of the cards and the limits of a
 * single card.
 */
#include "opponents/opponents_scroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/prefs.h"

namespace {

// Holds the last call to the engine hook. Level -1 is no opponent's level, so it shows that no
// call has arrived yet.
struct EngineCall {
  int level = -1;
  bool own = false;
  AiPersonality personality = AiPersonality::Beginner;
  AiBook book = AiBook::Begginer;
};

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    store = PrefsStore::InMemory();
    // The values follow from the index, so expected results can be worked out: card 5 has level 5
    // * 3 = 15, rating 600 + 150 * 5 = 1350, and the class Master because 5 is not below 4.
    for (int i = 0; i < 8; ++i) {
      OpponentData d;
      d.Name = "Player " + std::to_string(i);
      d.Level = i * 3;
      d.Rating = 600 + 150 * i;
      d.Clasification = i < 4 ? AiClassification::Beginner : AiClassification::Master;
      d.Personality = static_cast<AiPersonality>(i);
      // Shifted by one so that card 0 has the book Classical and not Begginer, the initial value
      // in EngineCall. A hook that was never called is therefore noticed.
      d.Book = static_cast<AiBook>(i + 1);
      d.Icon = "portraits/p" + std::to_string(i) + ".png";
      d.Country = "flags/c" + std::to_string(i) + ".png";
      d.CountryName = "Country " + std::to_string(i);
      d.Description = "Story " + std::to_string(i) + ".";
      catalogue.Opponents.push_back(d);
    }
  }

  // Call this after the test has prepared the catalogue and the store, because Build already reads
  // both. The hooks capture the fixture, so the gallery must not outlive it; as a local variable
  // of the test it does not.
  std::unique_ptr<OpponentsScroller> Make() {
    OpponentsScroller::Hooks hooks;
    hooks.setActiveOpponent = [this](const OpponentData& d) { active = d; };
    hooks.setEngineOptions = [this](int level, bool own, AiPersonality p, AiBook b) {
      engine = {level, own, p, b};
    };
    hooks.pointContinueToPreGame = [this] { ++continuePointed; };
    hooks.closeWarning = [this] { warningOpen = false; };
    auto gallery = std::make_unique<OpponentsScroller>(catalogue, *store, hooks);
    gallery->Build();
    return gallery;
  }

  std::unique_ptr<PrefsStore> store;
  AiDatas catalogue;
  OpponentData active;
  EngineCall engine;
  int continuePointed = 0;
  bool warningOpen = false;
};

TEST_F(Gallery, FirstStartSelectsCardZeroAndSetsUpTheEngine) {
  auto gallery = Make();
  EXPECT_EQ(gallery->NumberActiveOpponent, 0);
  EXPECT_TRUE(gallery->Cards()[0].Selected());
  EXPECT_EQ(gallery->NameLabel(), "Player 0");
  // The label holds a tab and a colour tag. Both are part of the compared text.
  EXPECT_EQ(gallery->SkillLabel(), "Beginner\t <color=\"white\"> RATING: 600</color>");
  EXPECT_EQ(gallery->DescriptionLabel(), "Story 0.");
  EXPECT_EQ(gallery->CountryLabel(), "Country 0");
  EXPECT_EQ(gallery->CountryFlag(), "flags/c0.png");
  EXPECT_EQ(active.Name, "Player 0");
  EXPECT_EQ(engine.level, 0);
  EXPECT_TRUE(engine.own);
  EXPECT_EQ(engine.personality, AiPersonality::Beginner);
  EXPECT_EQ(engine.book, AiBook::Classical);
  // Only that the hook ran is checked, not how often, so the gallery may call it more than once
  // while it is set up.
  EXPECT_GT(continuePointed, 0);
  EXPECT_EQ(gallery->Cards()[3].Icon(), "portraits/p3.png");
}

// With an engine the ratings were not measured with, the cards name it instead of a rating.
TEST_F(Gallery, AnUnratedEngineReplacesTheRatings) {
  auto gallery = Make();
  gallery->SetUnratedWith("GNU Chess 6.2.7");
  EXPECT_EQ(gallery->SkillLabel(),
            "Beginner\t <color=\"white\"> unrated with GNU Chess 6.2.7</color>");
  // The engine's name has to survive a change of selection: the class changes to that of card 5,
  // the rest of the label stays.
  gallery->Press(5);
  EXPECT_EQ(gallery->SkillLabel(),
            "Master\t <color=\"white\"> unrated with GNU Chess 6.2.7</color>");
  gallery->SetUnratedWith("");
  EXPECT_EQ(gallery->SkillLabel(), "Master\t <color=\"white\"> RATING: 1350</color>");
}

TEST_F(Gallery, APickIsRememberedAcrossARestart) {
  auto gallery = Make();
  gallery->Press(5);
  EXPECT_EQ(active.Name, "Player 5");
  EXPECT_EQ(engine.level, 15);
  EXPECT_EQ(engine.personality, AiPersonality::Active);
  EXPECT_EQ(gallery->SkillLabel(), "Master\t <color=\"white\"> RATING: 1350</color>");
  // Only starting a game stores the pick.
  EXPECT_FALSE(store->HasKey(kLastOpponentKey));
  gallery->StoreSelection();
  EXPECT_EQ(store->GetInt(kLastOpponentKey), 5);

  // A second gallery on the same store and catalogue stands for the next start of the program. It
  // can know about card 5 only through the stored index.
  auto restarted = Make();
  restarted->OnEnable();
  EXPECT_EQ(restarted->NumberActiveOpponent, 5);
  EXPECT_TRUE(restarted->Cards()[5].Selected());
  EXPECT_FALSE(restarted->Cards()[0].Selected());
  // The strip is moved left to bring the card into view: -1500 for card 5, or 300 for each of the
  // five cards before it.
  EXPECT_FLOAT_EQ(restarted->StripX(), -1500);
  EXPECT_EQ(active.Name, "Player 5");
}

// Gallery is already a test class, so the parameter comes from WithParamInterface. TestWithParam
// would bring in a second Test base.
class StoredIndex : public Gallery, public ::testing::WithParamInterface<int> {};

TEST_P(StoredIndex, OutsideTheCardsFallsBackToTheFirst) {
  store->SetInt(kLastOpponentKey, GetParam());
  auto gallery = Make();
  EXPECT_EQ(gallery->NumberActiveOpponent, 0);
  EXPECT_EQ(active.Name, "Player 0");
}

// The valid indexes are 0 to 7. 8 is the first one past the end, 99 lies far outside, and -1 lies
// below the start.
INSTANTIATE_TEST_SUITE_P(Table, StoredIndex, ::testing::Values(8, 99, -1));

TEST_F(Gallery, BeatenOpponentsGetTheirMarkAndKeepIt) {
  catalogue.Opponents[2].Loosed = true;
  auto gallery = Make();
  EXPECT_TRUE(gallery->Cards()[2].Checked());
  EXPECT_FALSE(gallery->Cards()[3].Checked());
  // Changed after the gallery was built. OnEnable can show it only because the gallery reads the
  // fixture's catalogue and not a copy made earlier.
  catalogue.Opponents[3].Loosed = true;
  gallery->OnEnable();
  EXPECT_TRUE(gallery->Cards()[3].Checked());
  // A mark once shown is not taken away by the refresh.
  catalogue.Opponents[3].Loosed = false;
  gallery->UpdateStateBots();
  EXPECT_TRUE(gallery->Cards()[3].Checked());
}

TEST_F(Gallery, APressClosesTheQuestionPopupFirst) {
  auto gallery = Make();
  warningOpen = true;
  gallery->Press(4);
  EXPECT_FALSE(warningOpen);
  EXPECT_EQ(gallery->NumberActiveOpponent, 4);
  // 8 is one past the last card. The last check shows that a refused index leaves the selection at
  // 4.
  EXPECT_THROW(gallery->AcivateOpponent(8, true), std::out_of_range);
  EXPECT_THROW(gallery->AcivateOpponent(-1, false), std::out_of_range);
  EXPECT_EQ(gallery->NumberActiveOpponent, 4);
}

TEST_F(Gallery, SaveOpponentStoresTheIndexAndTheRecord) {
  auto gallery = Make();
  // Unlike Press, this writes the index at once, with no StoreSelection call needed.
  gallery->SaveOpponent(catalogue.Opponents[6], 6);
  EXPECT_EQ(store->GetInt(kLastOpponentKey), 6);
  EXPECT_EQ(active.Name, "Player 6");
  EXPECT_TRUE(gallery->Cards()[6].Selected());
}

struct ViewsCase {
  int selected;
  // Expected scale (and alpha) of each of the 8 cards; the selected card is not touched (its
  // entry is not checked: the screen draws the selected card at full size).
  std::vector<float> sizes;
};

class UpdateViews : public Gallery, public ::testing::WithParamInterface<ViewsCase> {};

TEST_P(UpdateViews, CardsShrinkAndFadeWithTheirDistance) {
  auto gallery = Make();
  // A selection through this call also refreshes the scale of the other cards, which the loop then
  // reads.
  gallery->AcivateOpponent(GetParam().selected, false);
  for (size_t i = 0; i < 8; ++i) {
    if (static_cast<int>(i) == GetParam().selected) continue;
    EXPECT_NEAR(gallery->Cards()[i].Size()[0], GetParam().sizes[i], 1e-4) << i;
    EXPECT_NEAR(gallery->Cards()[i].Transparency(), GetParam().sizes[i], 1e-4) << i;
  }
}

// Each value is 1 - 0.3 * distance / span. The span is the selected index for cards on the left
// and 8 minus that index for cards on the right. With card 4 selected, card 1 gives 1 - 0.3 * 3 /
// 4 = 0.775. With card 0 selected, card 7 gives 1 - 0.3 * 7 / 8 = 0.7375, so only the left end
// gets down to 0.7.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateViews,
    ::testing::Values(
        // The first card selected: only the cards to its right change.
        ViewsCase{0, {1, 0.9625f, 0.925f, 0.8875f, 0.85f, 0.8125f, 0.775f, 0.7375f}},
        ViewsCase{4, {0.7f, 0.775f, 0.85f, 0.925f, 1, 0.925f, 0.85f, 0.775f}},
        ViewsCase{7, {0.7f, 0.742857f, 0.785714f, 0.828571f, 0.871429f, 0.914286f, 0.957143f, 1}}));

TEST(OpponentView, TransparencyOutsideZeroToOneIsRefused) {
  OpponentView card;
  // A value outside the range is refused with an exception and not clamped to the nearest limit.
  EXPECT_THROW(card.SetTransparency(1.5f), std::out_of_range);
  EXPECT_THROW(card.SetTransparency(-0.1f), std::out_of_range);
  card.SetTransparency(0.4f);
  EXPECT_FLOAT_EQ(card.Transparency(), 0.4f);
  // A missing portrait leaves the card's image as it is.
  card.SetIcon("portraits/a.png");
  card.SetIcon("");
  EXPECT_EQ(card.Icon(), "portraits/a.png");
}

}  // namespace
