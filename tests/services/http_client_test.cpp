/*
 * Sends real requests through the HTTP client to a local server and checks both ends: the request
 * as the server recorded it, and the outcome, status and body handed to the callback. Callbacks
 * run while the loop is stepped, so a test sends, pumps until the answer is in, then asserts.
 * Tables of rows cover bad or slow answers and redirects; single tests cover request kinds,
 * allowed schemes, a closed port and cancelling. Clients are locals of the tests, so they are
 * destroyed before the fixture's server and loop.
 */
#include "platform/http_client.h"

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "local_http_server.h"
#include "platform/frame_loop.h"

namespace {

using platform::HttpOutcome;
using platform::HttpResponse;
using namespace testing_http;

class HttpClientTest : public ::testing::Test {
 protected:
  platform::FrameLoop loop;
  LocalHttpServer server;

  // Sends `request` and pumps the loop until its answer arrives.
  std::optional<HttpResponse> Exchange(platform::HttpClient& client, platform::HttpRequest request,
                                       double seconds = 10) {
    // Stays empty when no answer arrives within `seconds`, which is why callers assert has_value()
    // before they read the result.
    std::optional<HttpResponse> got;
    client.Send(std::move(request), [&got](const HttpResponse& r) { got = r; });
    PumpUntil(
        loop, [&got] { return got.has_value(); }, seconds);
    return got;
  }
};

TEST_F(HttpClientTest, GetJsonPostAndMultipartReachTheServerAndAnswersRunOnTheLoop) {
  server.SetAnswer("/get", {200, "hello", "text/plain", 0});
  platform::HttpClient client(loop);
  // PumpUntil steps the loop on this thread, so a callback that reports the same id was run by the
  // loop and not by some worker thread.
  const auto mainThread = std::this_thread::get_id();

  std::optional<HttpResponse> get;
  std::thread::id answeredOn;
  client.Get(server.Url("/get"), [&](const HttpResponse& r) {
    get = r;
    answeredOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(PumpUntil(loop, [&] { return get.has_value(); }));
  EXPECT_TRUE(get->Succeeded());
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->body, "hello");
  EXPECT_EQ(answeredOn, mainThread);

  std::optional<HttpResponse> post;
  client.PostJson(server.Url("/json"), R"({"a":1})", [&](const HttpResponse& r) { post = r; });
  std::optional<HttpResponse> form;
  // The length 3 keeps the zero byte inside the content. Code that treated the part as a C string
  // would deliver just "a", and the comparison with all three bytes below would fail.
  client.PostForm(server.Url("/form"),
                  {{"chat_id", "-100", "", ""}, {"document", std::string("a\0b", 3), "f.txt", ""}},
                  [&](const HttpResponse& r) { form = r; });
  // Both requests are in flight together, and the wait ends only when both have been answered, in
  // whichever order.
  ASSERT_TRUE(PumpUntil(loop, [&] { return post && form; }));

  auto json = server.Requests("/json");
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0].method, "POST");
  EXPECT_EQ(json[0].body, R"({"a":1})");
  EXPECT_EQ(json[0].contentType, "application/json");
  auto multipart = server.Requests("/form");
  ASSERT_EQ(multipart.size(), 1u);
  // Part() returns null for a missing name, so this has to stop the test before the next line
  // dereferences the result.
  ASSERT_NE(multipart[0].Part("chat_id"), nullptr);
  EXPECT_EQ(multipart[0].Part("chat_id")->content, "-100");
  ASSERT_NE(multipart[0].Part("document"), nullptr);
  EXPECT_EQ(multipart[0].Part("document")->filename, "f.txt");
  EXPECT_EQ(multipart[0].Part("document")->content, std::string("a\0b", 3));
  EXPECT_EQ(client.Pending(), 0u);
}

// `status` is what the client should report next to the outcome: 0 when no answer came in time,
// but 200 for an oversized body, because the status line arrives before the body outgrows the
// limit.
struct HostileCase {
  const char* name;
  Answer answer;
  HttpOutcome outcome;
  long status;
};

// The row's name in test output.
void PrintTo(const HostileCase& row, std::ostream* os) {
  *os << row.name;
}

class HttpClientHostileTest : public HttpClientTest,
                              public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HttpClientHostileTest, EndsAsExpectedWithinItsBounds) {
  server.SetAnswer("/x", GetParam().answer);
  platform::HttpClient client(loop);
  platform::HttpRequest request;
  request.url = server.Url("/x");
  // The `hang` row answers after 3 seconds. A client that ignored this limit would return "late"
  // with status 200 and fail on the outcome.
  request.totalTimeoutSeconds = 0.5;
  const auto started = std::chrono::steady_clock::now();
  // `request` is passed by copy, so its maxResponseBytes can still be read for the size check
  // below.
  auto got = Exchange(client, request);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, GetParam().outcome) << got->error;
  EXPECT_EQ(got->status, GetParam().status);
  EXPECT_LE(got->body.size(), request.maxResponseBytes);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpClientHostileTest,
    ::testing::Values(HostileCase{"server_error", ServerError(), HttpOutcome::Answered, 500},
                      HostileCase{"garbage", Garbage(), HttpOutcome::Answered, 200},
                      HostileCase{"ten_megabytes", Huge(), HttpOutcome::TooLarge, 200},
                      HostileCase{
                          "hang", {200, "late", "text/plain", 3}, HttpOutcome::TimedOut, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, AStoppedServerIsNoRoute) {
  // The URL names a port that was really in use a moment ago; after Stop() it refuses connections,
  // and that must be told apart from a timeout or a general failure.
  const std::string url = server.Url("/x");
  server.Stop();
  platform::HttpClient client(loop);
  platform::HttpRequest request;
  request.url = url;
  auto got = Exchange(client, request);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, HttpOutcome::NoRoute);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetchedAndRedirectsAreLimited) {
  server.SetAnswer("/loop", {302, "", "text/plain", 0, "/loop"});
  server.SetAnswer("/to-file", {302, "", "text/plain", 0, "file:///etc/passwd"});
  server.SetAnswer("/moved", {301, "", "text/plain", 0, "/here"});
  server.SetAnswer("/here", {200, "arrived", "text/plain", 0});
  platform::HttpClient client(loop);
  // The addresses must end alike: Failed, with no body. If the local file were opened, its
  // contents would show up in the body check.
  for (std::string url :
       {std::string("file:///etc/passwd"), server.Url("/loop"), server.Url("/to-file")}) {
    platform::HttpRequest request;
    request.url = url;
    auto got = Exchange(client, request);
    ASSERT_TRUE(got.has_value()) << url;
    EXPECT_EQ(got->outcome, HttpOutcome::Failed) << url;
    EXPECT_TRUE(got->body.empty()) << url;
  }
  EXPECT_EQ(server.Count("/loop"), 4u);  // the first request and three redirects
  platform::HttpRequest request;
  request.url = server.Url("/moved");
  auto got = Exchange(client, request);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->body, "arrived");
}

// `form` and `header` choose what the request carries. A Post with both false carries a JSON body;
// a Get needs `header` set, or it would carry nothing and fall outside what this test is about.
struct RedirectCase {
  const char* name;
  int status;
  platform::HttpRequest::Method method;
  bool form;
  bool header;
};

void PrintTo(const RedirectCase& row, std::ostream* os) {
  *os << row.name;
}

class HttpClientRedirectTest : public HttpClientTest,
                               public ::testing::WithParamInterface<RedirectCase> {};

// What a request carries reaches only the address it was sent to: the redirect to another port
// is its answer, and the other server hears nothing.
TEST_P(HttpClientRedirectTest, ARequestCarryingDataFollowsNoRedirect) {
  const RedirectCase& c = GetParam();
  // A second server on its own port. Its Count() without a path covers requests to any path, so 0
  // means that nothing at all reached it.
  LocalHttpServer elsewhere;
  server.SetAnswer("/send", {c.status, "", "text/plain", 0, elsewhere.Url("/stolen")});
  platform::HttpClient client(loop);
  platform::HttpRequest request;
  request.method = c.method;
  request.url = server.Url("/send");
  // The form is tested first, so a form row never gets a JSON body as well.
  if (c.form) {
    request.form = {{"chat_id", "-1001234567890", "", ""}, {"document", "log", "Logs.text", ""}};
  } else if (c.method == platform::HttpRequest::Method::Post) {
    request.body = R"({"api_key":"0123456789abcdef0123456789abcdef","events":[]})";
    request.contentType = "application/json";
  }
  if (c.header) request.headers = {"Authorization: Bearer secret"};
  auto got = Exchange(client, request);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->outcome, HttpOutcome::Answered) << got->error;
  EXPECT_EQ(got->status, c.status);
  // The redirect itself is handed back as the answer, so a caller sees for example 307 with
  // Answered, and Succeeded() has to be false for it.
  EXPECT_FALSE(got->Succeeded());
  EXPECT_EQ(server.Count("/send"), 1u);
  EXPECT_EQ(elsewhere.Count(), 0u);
}

// Clients commonly turn a POST into a GET on 301, 302 and 303, while 307 and 308 keep method and
// body. Both groups are listed so that neither way of following goes unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Redirects, HttpClientRedirectTest,
    ::testing::Values(
        RedirectCase{"json_307", 307, platform::HttpRequest::Method::Post, false, false},
        RedirectCase{"json_302", 302, platform::HttpRequest::Method::Post, false, false},
        RedirectCase{"json_301", 301, platform::HttpRequest::Method::Post, false, false},
        RedirectCase{"json_308", 308, platform::HttpRequest::Method::Post, false, false},
        RedirectCase{"form_307", 307, platform::HttpRequest::Method::Post, true, false},
        RedirectCase{"form_303", 303, platform::HttpRequest::Method::Post, true, false},
        RedirectCase{"get_with_header_302", 302, platform::HttpRequest::Method::Get, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, CancelledRequestsNeverAnswerAndQuitDoesNotWaitForAHang) {
  server.SetAnswer("/hang", {200, "", "text/plain", 20});
  // Declared outside the client's block, so a callback that ran too late would still write to a
  // live variable and be caught by the check at the end.
  bool answered = false;
  const auto started = std::chrono::steady_clock::now();
  {
    platform::HttpClient client(loop);
    auto id = client.Get(server.Url("/hang"), [&](const HttpResponse&) { answered = true; });
    client.Get(server.Url("/hang"), [&](const HttpResponse&) { answered = true; });
    // The server records a request before it starts its delay, so a count of 2 means both are
    // truly in progress when one is cancelled.
    PumpUntil(
        loop, [&] { return server.Count("/hang") == 2; }, 5);
    client.Cancel(id);
    // Cancel() takes effect at once: the count drops from 2 to 1 with no frame in between.
    EXPECT_EQ(client.Pending(), 1u);
  }  // the destructor cancels the other one
  // Gives a callback that was already queued some frames in which to show itself.
  PumpFor(loop, 0.1);
  EXPECT_FALSE(answered);
  // Much less than the 20 second delay, so neither Cancel() nor the destructor can have waited for
  // the server's answer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
