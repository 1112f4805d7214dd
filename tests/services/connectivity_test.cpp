/*
 * Checks how the verifier turns real HTTP answers from a local server into a connectivity status,
 * and how the reachability view and the connection check for sharing act on that status. The frame
 * loop advances only when a test pumps it, so results show up after frames have run, and the waits
 * are limited in real time. A typical test scripts the server's answer, builds the verifier, pumps
 * until its check ends, then reads status, log and request counts. One test passes no HTTP client
 * and sets the status by hand instead.
 */
#include "services/connectivity.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "fake_popup.h"
#include "local_http_server.h"

namespace {

using namespace testing_http;

// Members are destroyed in reverse order: the client goes first, while the loop it was built on
// and the server still exist. Keep `loop` above `http`, whose initializer uses it.
class ConnectivityTest : public ::testing::Test {
 protected:
  // CountLog reads the whole console log, so lines left by an earlier test would spoil the exact
  // counts; the log is cleared here before each test.
  void SetUp() override { QuietLog(); }

  VerifierOptions Options(const std::string& path = "/generate_204") {
    VerifierOptions options;
    options.url = server.Url(path);
    // Well below the 3 second delay of the `hang` row, so that check ends by timeout and not with
    // the late 204.
    options.timeoutSeconds = 0.5;
    return options;
  }

  platform::FrameLoop loop;
  LocalHttpServer server;
  platform::HttpClient http{loop};
};

struct StatusCase {
  const char* name;
  Answer answer;
  ConnectivityStatus expected;
};

// The row's name in test output.
void PrintTo(const StatusCase& row, std::ostream* os) {
  *os << row.name;
}

class VerifierStatusTest : public ConnectivityTest,
                           public ::testing::WithParamInterface<StatusCase> {};

TEST_P(VerifierStatusTest, TheAnswerDecidesTheStatus) {
  server.SetAnswer("/generate_204", GetParam().answer);
  ConnectivityVerifier verifier(loop, &http, Options());
  InternetReachability reachability(verifier);
  // No frame has run since the verifier was built, so the status must still be the starting one.
  EXPECT_EQ(reachability.Status(), ConnectivityStatus::PendingVerification);
  // This relies on Checking() being true from construction on. If it began false, the wait would
  // return at once and the status below would still be PendingVerification.
  ASSERT_TRUE(PumpUntil(
      loop, [&] { return !verifier.Checking(); }, 5));
  EXPECT_EQ(reachability.Status(), GetParam().expected);
  // Every change is logged once with the new status.
  EXPECT_EQ(CountLog("netStatusChanged: new IRVerifier.Status = " +
                     std::string(ConnectivityStatusName(GetParam().expected))),
            1);
}

// A wrong answer and a failed one are kept apart: a 200 with a page, junk or ten megabytes gives
// Mismatch, while a 500 or a timeout gives Error.
INSTANTIATE_TEST_SUITE_P(
    Answers, VerifierStatusTest,
    ::testing::Values(StatusCase{"known_answer", NoContent(), ConnectivityStatus::NetVerified},
                      StatusCase{"portal_page", PortalPage(), ConnectivityStatus::Mismatch},
                      StatusCase{"garbage", Garbage(), ConnectivityStatus::Mismatch},
                      StatusCase{"ten_megabytes", Huge(), ConnectivityStatus::Mismatch},
                      StatusCase{"server_error", ServerError(), ConnectivityStatus::Error},
                      StatusCase{"hang", {204, "", "text/plain", 3}, ConnectivityStatus::Error}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectivityTest, AStoppedServerIsOfflineAndASlowOneStaysPendingUntilItAnswers) {
  {
    LocalHttpServer gone;
    VerifierOptions options;
    options.url = gone.Url("/generate_204");
    // Once stopped, the port refuses connections instead of leaving them to time out, which is
    // what separates Offline here from the Error of the `hang` row.
    gone.Stop();
    ConnectivityVerifier verifier(loop, &http, options);
    ASSERT_TRUE(PumpUntil(
        loop, [&] { return !verifier.Checking(); }, 5));
    EXPECT_EQ(verifier.Status(), ConnectivityStatus::Offline);
  }
  server.SetAnswer("/slow", {204, "", "text/plain", 1.0});
  VerifierOptions options = Options("/slow");
  // The answer takes 1 second, so the 0.5 set by Options() would end this check as a timeout.
  options.timeoutSeconds = 5;
  ConnectivityVerifier verifier(loop, &http, options);
  InternetReachability reachability(verifier);
  PumpFor(loop, 0.1);
  // Before the first result: reachable, not verified.
  EXPECT_EQ(reachability.Status(), ConnectivityStatus::PendingVerification);
  EXPECT_TRUE(reachability.Reachable());
  EXPECT_FALSE(reachability.NetVerified());
  ASSERT_TRUE(PumpUntil(
      loop, [&] { return reachability.NetVerified(); }, 5));
}

TEST_F(ConnectivityTest, ChecksAgainOnItsScheduleAndWhenAsked) {
  server.SetAnswer("/generate_204", NoContent());
  VerifierOptions options = Options();
  options.recheckSeconds = 2;  // game seconds: the virtual clock runs them fast
  ConnectivityVerifier verifier(loop, &http, options);
  ASSERT_TRUE(
      PumpUntil(loop, [&] { return verifier.Status() == ConnectivityStatus::NetVerified; }));
  server.SetAnswer("/generate_204", PortalPage());
  // Nothing calls Check() between the two statuses, so only the scheduled recheck can bring the
  // Mismatch. That takes a second request, hence the count of at least 2.
  ASSERT_TRUE(PumpUntil(loop, [&] { return verifier.Status() == ConnectivityStatus::Mismatch; }));
  EXPECT_GE(server.Count(), 2u);
  server.SetAnswer("/generate_204", NoContent());
  verifier.Check();
  verifier.Check();  // one check at a time
  ASSERT_TRUE(PumpUntil(loop, [&] { return !verifier.Checking(); }));
  EXPECT_EQ(verifier.Status(), ConnectivityStatus::NetVerified);
  // A ceiling and not an exact number: scheduled rechecks may run while the loop is pumped, so the
  // count depends on timing.
  EXPECT_LE(server.Count(), 6u);
}

TEST_F(ConnectivityTest, WithoutAnAddressNothingIsRequestedAndNothingWaits) {
  ConnectivityVerifier verifier(loop, &http, VerifierOptions{});
  InternetReachability reachability(verifier);
  verifier.Check();
  PumpFor(loop, 0.1);
  // The status alone looks like a check still under way; NotChecked() and MayGoAhead() are what
  // tell a caller not to wait for one.
  EXPECT_EQ(verifier.Status(), ConnectivityStatus::PendingVerification);
  EXPECT_TRUE(reachability.NotChecked());
  EXPECT_TRUE(reachability.MayGoAhead());
  EXPECT_EQ(server.Count(), 0u);
  // A sharing check has nothing to probe: it goes ahead and warns of nothing.
  FakePopup popup;
  InternetConnection connection(loop, &http, "", &popup);
  int connected = 0;
  connection.CheckInternetConnection(InternetConnection::Target::Sharing, "7",
                                     [&] { ++connected; });
  loop.RunFrames(2);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(popup.fired, 0);
}

TEST_F(ConnectivityTest, ASecondReachabilityTouchesNothing) {
  ConnectivityVerifier verifier(loop, nullptr, VerifierOptions{});
  InternetReachability first(verifier);
  verifier.SetStatus(ConnectivityStatus::NetVerified);
  {
    // Built and destroyed while the first one lives. Neither step may reset the status or take the
    // single-instance role from the first.
    InternetReachability second(verifier);
    EXPECT_FALSE(second.IsSingleInstance());
    EXPECT_EQ(verifier.Status(), ConnectivityStatus::NetVerified);
    verifier.SetStatus(ConnectivityStatus::Offline);
  }
  // Only the first one's log listener heard the change.
  EXPECT_EQ(CountLog("netStatusChanged: new IRVerifier.Status = Offline"), 1);
  EXPECT_TRUE(first.IsSingleInstance());
  EXPECT_FALSE(first.CheckConnection(true));
}

TEST_F(ConnectivityTest, SharingCheckRunsOnConnectOnSuccessAndOffersTryAgainOnFailure) {
  FakePopup popup;
  // Starts as shown so that the EXPECT_FALSE after the successful check proves something: only
  // Close() sets it back to false.
  popup.shown = true;
  int connected = 0;
  {
    InternetConnection connection(loop, &http, server.Url("/probe"), &popup);
    ASSERT_TRUE(PumpUntil(loop, [&] { return connection.StartProbeDone(); }));
    EXPECT_TRUE(connection.IsInternetConnectionFromStart());
    connection.CheckInternetConnection(InternetConnection::Target::Sharing, "7",
                                       [&] { ++connected; });
    ASSERT_TRUE(PumpUntil(loop, [&] { return connected == 1; }));
    EXPECT_FALSE(popup.shown);
  }

  LocalHttpServer gone;
  const std::string url = gone.Url("/probe");
  gone.Stop();
  InternetConnection connection(loop, &http, url, &popup);
  ASSERT_TRUE(PumpUntil(loop, [&] { return connection.StartProbeDone(); }));
  EXPECT_FALSE(connection.IsInternetConnectionFromStart());
  connection.CheckInternetConnection(InternetConnection::Target::Sharing, "7",
                                     [&] { ++connected; });
  ASSERT_TRUE(PumpUntil(loop, [&] { return popup.shown; }));
  EXPECT_EQ(popup.title, "Warning");
  EXPECT_EQ(popup.text,
            "Internet connection was lost. \nPlease try again or check internet settings on your "
            "device");
  EXPECT_EQ(popup.AnswerTexts(), std::vector<std::string>{"Try again"});
  // Cleared by hand, so that seeing it true again proves the retry probed, failed and fired the
  // popup a second time. `connected` stays at 1 from the first half.
  popup.shown = false;
  ASSERT_TRUE(popup.Press("Try again"));
  ASSERT_TRUE(PumpUntil(loop, [&] { return popup.shown; }));
  EXPECT_EQ(connected, 1);
}

TEST_F(ConnectivityTest, RateUsTargetDoesNothingAndAnUnknownTargetThrows) {
  FakePopup popup;
  InternetConnection connection(loop, &http, server.Url("/probe"), &popup);
  ASSERT_TRUE(PumpUntil(loop, [&] { return connection.StartProbeDone(); }));
  // Taken after the start probe has finished, so its request is already counted and any increase
  // would come from the RateUs call.
  const auto before = server.Count();
  bool ran = false;
  connection.CheckInternetConnection(InternetConnection::Target::RateUs, "", [&] { ran = true; });
  PumpFor(loop, 0.1);
  EXPECT_EQ(server.Count(), before);
  EXPECT_FALSE(ran);
  EXPECT_EQ(popup.fired + popup.closed, 0);
  // 7 is outside the enum's handled targets. The exception must leave the call itself, without a
  // frame being run, and the null callback is never reached.
  EXPECT_THROW(
      connection.CheckInternetConnection(static_cast<InternetConnection::Target>(7), "", nullptr),
      std::out_of_range);
}

}  // namespace
