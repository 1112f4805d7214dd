#include "services/rate_us.h"

#include <gtest/gtest.h>

#include "fake_popup.h"

namespace {

// Records an address before returning `answer`, so an attempt that is told to fail is listed as
// well.
class FakeOpener final : public IUrlOpener {
 public:
  bool answer = true;
  std::vector<std::string> opened;
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return answer;
  }
};

constexpr std::time_t kDay = 24 * 60 * 60;

class RateUsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietLog();
    // A fixed local date far from any clock change.
    std::tm start{};
    start.tm_year = 2026 - 1900;
    start.tm_mon = 5;
    start.tm_mday = 10;
    start.tm_hour = 12;
    // -1 lets mktime work out daylight saving itself. Months count from 0, so 5 above is June.
    start.tm_isdst = -1;
    now = std::mktime(&start);
    // The verifier has an address but no client, so the status set here stays until a test changes
    // it.
    verifier.SetStatus(ConnectivityStatus::NetVerified);
  }

  // The callbacks read the fixture's members when called, so changing `now` or `afterCrash` later
  // affects a RateUs already made. Objects made in the same test share one preference store, and
  // the fixture outlives them.
  RateUs Make(std::string storePage = "https://store.example/app?id=") {
    RateUsServices s;
    s.loop = &loop;
    s.prefs = prefs.get();
    s.reachability = &reachability;
    s.popup = &popup;
    s.urlOpener = &opener;
    s.openedAfterCrash = [this] { return afterCrash; };
    s.now = [this] { return now; };
    s.storePage = storePage.empty() ? "" : storePage + "org.velmora.chess";
    return RateUs(std::move(s));
  }
  int IsRated() const { return prefs->GetInt(kIsRatedKey, 0); }
  // Dereferences the parse result unchecked, so call it only once a well-formed date has been
  // stored.
  std::time_t RateTime() const { return *ParseRateTime(prefs->GetString(kRateTimeKey)); }

  platform::FrameLoop loop;
  std::unique_ptr<PrefsStore> prefs = PrefsStore::InMemory();
  ConnectivityVerifier verifier{loop, nullptr, NeverAskedAddress()};
  InternetReachability reachability{verifier};
  FakePopup popup;
  FakeOpener opener;
  bool afterCrash = false;
  std::time_t now = 0;
};

TEST_F(RateUsTest, FirstRunSchedulesThreeDaysAheadAndAWinBeforeThenOnlyWaits) {
  RateUs rate = Make();
  rate.Save(false);
  EXPECT_EQ(IsRated(), 1);
  EXPECT_EQ(RateTime(), now + 3 * kDay);
  rate.Save(false);  // already scheduled: no change
  now += kDay;
  rate.TryShowPopup(true);
  loop.Step();
  EXPECT_EQ(CountLog("await time"), 1);
  EXPECT_EQ(popup.fired, 0);
  // The clock moved on by one day, so now + 2 days is the same moment as the original now + 3
  // days: waiting did not shift the date.
  EXPECT_EQ(RateTime(), now + 2 * kDay);
}

TEST_F(RateUsTest, NeverScheduledIsScheduledByTheFirstTry) {
  RateUs rate = Make();
  // No Save() came before, so the stored number is missing and reads as 0.
  rate.TryShowPopup(false);
  EXPECT_EQ(CountLog("Saved Rate First"), 1);
  EXPECT_EQ(IsRated(), 1);
  EXPECT_EQ(RateTime(), now + 3 * kDay);
}

TEST_F(RateUsTest, ADuePromptAsksOnTheNextFrameWithItsThreeAnswers) {
  RateUs rate = Make();
  rate.Save(false);
  // Exactly the stored moment, not a second past it: the prompt counts as due when the two are
  // equal.
  now += 3 * kDay;
  rate.TryShowPopup(true);
  EXPECT_EQ(popup.fired, 0);
  loop.Step();
  ASSERT_TRUE(popup.shown);
  EXPECT_EQ(popup.title, "RATE US!");
  EXPECT_EQ(popup.text, "If you enjoy playing this game, please rate it");
  EXPECT_EQ(popup.AnswerTexts(), (std::vector<std::string>{"Rate", "Later", "Never"}));
  ASSERT_TRUE(popup.back);
}

TEST_F(RateUsTest, AfterACrashTheDuePromptStaysAway) {
  RateUs rate = Make();
  rate.Save(false);
  now += 4 * kDay;
  // Set after Make(), and still seen, because the flag is asked for at the time of the try.
  afterCrash = true;
  rate.TryShowPopup(true);
  loop.Step();
  EXPECT_EQ(CountLog("After crash stop"), 1);
  EXPECT_EQ(popup.fired, 0);
}

TEST_F(RateUsTest, WithoutAVerifiedConnectionTheMenuSkipsAndTheDuePromptWarns) {
  RateUs rate = Make();
  rate.Save(false);
  now += 4 * kDay;
  verifier.SetStatus(ConnectivityStatus::Mismatch);
  // With the flag set, a missing verification ends the try silently and leaves the schedule as it
  // was, so the prompt can come up another time.
  rate.TryShowPopup(true);
  loop.Step();
  EXPECT_EQ(popup.fired, 0);
  EXPECT_EQ(IsRated(), 1);
  // Asked without the flag, the due prompt shows the connection warning, which tries again.
  rate.TryShowPopup(false);
  loop.Step();
  EXPECT_EQ(popup.title, "Warning");
  EXPECT_EQ(popup.AnswerTexts(), std::vector<std::string>{"Try again"});
  // Must come before the press, which runs the answer's action immediately.
  verifier.SetStatus(ConnectivityStatus::NetVerified);
  popup.Press("Try again");
  // The retry is given two frames to get from the pressed answer to the prompt.
  loop.RunFrames(2);
  EXPECT_EQ(popup.title, "RATE US!");
}

// Stands outside the fixture because that one's verifier has an address set. openedAfterCrash is
// left empty here, and the prompt must still appear without it.
TEST(RateUsUncheckedTest, WithoutAnAddressToCheckADuePromptIsAskedWithoutAWarning) {
  QuietLog();
  platform::FrameLoop loop;
  ConnectivityVerifier verifier{loop, nullptr, VerifierOptions{}};
  InternetReachability reachability{verifier};
  std::unique_ptr<PrefsStore> prefs = PrefsStore::InMemory();
  FakePopup popup;
  FakeOpener opener;
  std::time_t now = std::time(nullptr);
  RateUsServices s;
  s.loop = &loop;
  s.prefs = prefs.get();
  s.reachability = &reachability;
  s.popup = &popup;
  s.urlOpener = &opener;
  s.now = [&now] { return now; };
  RateUs rate(std::move(s));
  rate.Save(false);
  now += 4 * kDay;
  // The menu's call after a won game (the flag set) does not wait for a verification.
  rate.TryShowPopup(true);
  loop.Step();
  EXPECT_EQ(popup.title, "RATE US!");
}

// `pushedThreeDays` false means the date is not checked at all, not that it must be unchanged.
struct AnswerCase {
  const char* name;
  const char* answer;  // "" for the back action
  bool storeOpens;
  int isRated;
  bool pushedThreeDays;
  const char* log;
};

// The row's name in test output.
void PrintTo(const AnswerCase& row, std::ostream* os) {
  *os << row.name;
}

class RateUsAnswerTest : public RateUsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RateUsAnswerTest, EachAnswerEndsInItsState) {
  const AnswerCase& c = GetParam();
  opener.answer = c.storeOpens;
  RateUs rate = Make();
  rate.Save(false);
  // Now equals the stored date. With a schedule made at day 0 and an answer on day 3, Later has to
  // store day 6, so a date left untouched fails the check.
  now += 3 * kDay;
  rate.TryShowPopup(true);
  loop.Step();
  ASSERT_TRUE(popup.shown);
  if (std::string(c.answer).empty())
    popup.PressBack();
  else
    ASSERT_TRUE(popup.Press(c.answer));
  // Whichever way the prompt ends, it must be closed and its back action removed, or a later back
  // press would answer a prompt that is gone.
  EXPECT_FALSE(popup.shown);
  EXPECT_FALSE(popup.back);
  EXPECT_EQ(IsRated(), c.isRated);
  if (c.pushedThreeDays) {
    EXPECT_EQ(RateTime(), now + 3 * kDay);
  }
  EXPECT_TRUE(LogHas(c.log)) << c.log;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RateUsAnswerTest,
    ::testing::Values(AnswerCase{"rate", "Rate", true, 3, false, "RATED"},
                      // The store page did not open: the player has not rated yet.
                      AnswerCase{"rate_store_fails", "Rate", false, 1, false,
                                 "store page could not be opened"},
                      AnswerCase{"never", "Never", true, 3, false, "Never"},
                      AnswerCase{"later", "Later", true, 1, true, "Later"},
                      AnswerCase{"back", "", true, 1, true, "Later"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RateUsTest, RateOpensTheStorePageAndAFinishedPromptNeverReturns) {
  RateUs rate = Make();
  rate.Save(false);
  // Called directly, without a prompt: opening the page is enough to finish the state.
  rate.GoRate();
  EXPECT_EQ(opener.opened,
            std::vector<std::string>{"https://store.example/app?id=org.velmora.chess"});
  EXPECT_EQ(IsRated(), 3);
  now += 30 * kDay;
  rate.TryShowPopup(true);
  rate.TryShowPopup(false);
  loop.Step();
  EXPECT_EQ(popup.fired, 0);
  // Two tries, one with the flag and one without, each stopped by the finished state and logged
  // once.
  EXPECT_EQ(CountLog("is rated: 3"), 2);
  // Without a store address nothing is opened and the state stays.
  prefs->SetInt(kIsRatedKey, 1);
  // Works on the same store as `rate`, hence the reset to 1 above: otherwise a 3 left over would
  // hide whether GoRate() changed anything.
  RateUs unset = Make("");
  unset.GoRate();
  EXPECT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(IsRated(), 1);
}

class RateTimeDamageTest : public RateUsTest, public ::testing::WithParamInterface<const char*> {};

// The try must repair the date and then treat it as any other future one: "await time" is logged
// once and no popup fires.
TEST_P(RateTimeDamageTest, AMalformedTimeIsRescheduledNotThrown) {
  prefs->SetInt(kIsRatedKey, 1);
  prefs->SetString(kRateTimeKey, GetParam());
  RateUs rate = Make();
  EXPECT_NO_THROW(rate.TryShowPopup(false));
  loop.Step();
  EXPECT_TRUE(LogHas("\"RateTime\" holds no date"));
  EXPECT_EQ(RateTime(), now + 3 * kDay);
  EXPECT_EQ(popup.fired, 0);
  EXPECT_EQ(CountLog("await time"), 1);
}

// The stored form has six numeric parts. The rows break it by too few or too many parts, letters,
// month 13, a negative day, and a year of 99999999999, which does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Values, RateTimeDamageTest,
                         ::testing::Values("", "garbage", "2026.06.10", "2026.13.01.00.00.00",
                                           "2026.06.10.12.00.00.7", "a.b.c.d.e.f",
                                           "2026.06.-1.12.00.00", "99999999999.1.1.1.1.1"));

TEST(RateTimeFormat, WritesAndReadsTheStoredForm) {
  std::tm t{};
  t.tm_year = 2027 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  t.tm_isdst = -1;
  // Reading and writing both use local time, so the round trip holds in whatever time zone the
  // test runs.
  const std::time_t time = std::mktime(&t);
  // The text counts months from 1 and pads to two digits, so tm_mon 0 becomes "01".
  EXPECT_EQ(FormatRateTime(time), "2027.01.02.03.04.05");
  EXPECT_EQ(ParseRateTime("2027.01.02.03.04.05"), time);
  // Parts need not be padded.
  EXPECT_EQ(ParseRateTime("2027.1.2.3.4.5"), time);
}

}  // namespace
