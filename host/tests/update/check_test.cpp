/*
 * Checks how check_for_update walks its endpoints and turns the replies into update, up_to_date or
 * failed. FakeHttp supplies the HTTP function, answering from a map of URLs and recording the
 * requests, so a test can tell both what was decided and how many endpoints were asked. request()
 * builds the matching input for a running version of 0.1.4. Placeholder expansion and the wording
 * of HTTP status codes are checked directly.
 */
#include "update/check.hpp"

#include <gtest/gtest.h>

namespace sonvera::update {
namespace {

// A scripted HTTP layer: url → reply, anything else has no response.
struct FakeHttp {
  std::map<std::string, HttpResponse> replies;
  std::vector<HttpRequest> seen;
  // The returned function captures this, so the FakeHttp must outlive the check that uses it. It
  // looks up the full URL after placeholders are expanded, so replies must be keyed by the
  // expanded form.
  HttpGet get() {
    return [this](const HttpRequest& request) {
      seen.push_back(request);
      HttpResult result;
      if (auto it = replies.find(request.url); it != replies.end()) {
        result.response = it->second;
      } else {
        result.error = "Could not connect";
      }
      return result;
    };
  }
};

// The fields are filled by position: the endpoints, the running version 0.1.4, then the target and
// arch that the placeholder test expects as windows and x86_64. A reordering of the string fields
// would still compile.
CheckRequest request(std::vector<std::string> endpoints) {
  return {std::move(endpoints), "0.1.4", "windows", "x86_64", "windows-x86_64"};
}

// An offer in the flat form. Its 0.1.5 is just above the 0.1.4 that request() claims to run, so
// wherever it is read it counts as an update.
const std::string kOffer =
    R"({"version": "0.1.5", "url": "https://dl.test/a.zip", "signature": "c2ln"})";

TEST(Check, ReplacesEveryPlaceholderInEachEndpoint) {
  EXPECT_EQ(expand_endpoint("https://u.test/{{target}}/{{arch}}/{{current_version}}?v="
                            "{{current_version}}&t={{target}}",
                            request({})),
            "https://u.test/windows/x86_64/0.1.4?v=0.1.4&t=windows");
  // An endpoint without placeholders must come back unchanged.
  EXPECT_EQ(expand_endpoint("https://u.test/desktop-bundles/latest.json", request({})),
            "https://u.test/desktop-bundles/latest.json");
}

TEST(Check, AsksForJsonAndMovesPastDeadOrFailingEndpoints) {
  // Endpoint a has no reply, b answers 503, and c is the first with a readable manifest. Endpoint
  // d would offer the same release but must not be asked, hence three requests.
  FakeHttp http;
  http.replies["https://b.test/windows"] = {503, "busy"};
  http.replies["https://c.test/0.1.4"] = {200, kOffer};
  http.replies["https://d.test/"] = {200, kOffer};
  auto result = check_for_update(request({"https://a.test/", "https://b.test/{{target}}",
                                          "https://c.test/{{current_version}}", "https://d.test/"}),
                                 http.get());
  ASSERT_EQ(result.outcome, CheckOutcome::update) << result.error;
  EXPECT_EQ(result.release->url, "https://dl.test/a.zip");
  ASSERT_EQ(http.seen.size(), 3u);  // stops at the first manifest
  EXPECT_EQ(http.seen[2].url, "https://c.test/0.1.4");
  for (const auto& seen : http.seen) {
    EXPECT_EQ(seen.headers, std::vector<std::string>{"Accept: application/json"});
  }
}

TEST(Check, NoContentMeansUpToDateAtOnce) {
  FakeHttp http;
  // A 204 is a final answer, unlike an error status: the offer waiting at b must not be fetched.
  http.replies["https://a.test/"] = {204, ""};
  http.replies["https://b.test/"] = {200, kOffer};
  auto result = check_for_update(request({"https://a.test/", "https://b.test/"}), http.get());
  EXPECT_EQ(result.outcome, CheckOutcome::up_to_date);
  EXPECT_EQ(http.seen.size(), 1u);
}

TEST(Check, RemembersAnUnreadableBodyAndTriesTheNextEndpoint) {
  FakeHttp http;
  http.replies["https://a.test/"] = {200, "<html>"};
  http.replies["https://b.test/"] = {200, kOffer};
  auto recovered = check_for_update(request({"https://a.test/", "https://b.test/"}), http.get());
  EXPECT_EQ(recovered.outcome, CheckOutcome::update) << recovered.error;

  // Here b.test/x has no reply and a.test has the unreadable body, so nothing succeeds. The parse
  // error must then be reported rather than the general fetch message.
  auto failed = check_for_update(request({"https://b.test/x", "https://a.test/"}), http.get());
  EXPECT_EQ(failed.outcome, CheckOutcome::failed);
  EXPECT_NE(failed.error.find("parse error"), std::string::npos) << failed.error;
}

TEST(Check, NothingUsableFromAnyEndpoint) {
  FakeHttp http;
  // The 404 carries a valid offer in its body, so this fails if the body is read without regard to
  // the status. With no body parsed at all, there is no parse error to report and the general
  // message is used.
  http.replies["https://a.test/"] = {404, kOffer};
  http.replies["https://b.test/"] = {302, ""};
  auto result = check_for_update(request({"https://a.test/", "https://b.test/", "https://c.test/"}),
                                 http.get());
  EXPECT_EQ(result.outcome, CheckOutcome::failed);
  EXPECT_EQ(result.error, "Could not fetch a valid release JSON from the remote");
}

TEST(Check, OnlyAStrictlyNewerVersionIsAnUpdate) {
  struct Case {
    const char* offered;
    CheckOutcome outcome;
  };
  for (auto [offered, outcome] : {
           // The running version is 0.1.4. A pre-release ranks below its own release, so
           // 0.1.4-rc.1 is older, yet 1.0.0-alpha is newer because its major number decides first.
           // Build metadata such as +build.9 does not count in the comparison.
           Case{"0.1.5", CheckOutcome::update},
           Case{"v0.1.5", CheckOutcome::update},
           Case{"1.0.0-alpha", CheckOutcome::update},
           Case{"0.1.4", CheckOutcome::up_to_date},
           Case{"0.1.4+build.9", CheckOutcome::up_to_date},
           Case{"0.1.4-rc.1", CheckOutcome::up_to_date},
           Case{"0.1.3", CheckOutcome::up_to_date},
           Case{"0.0.99", CheckOutcome::up_to_date},
       }) {
    FakeHttp http;
    http.replies["https://a.test/"] = {
        200, std::string(R"({"version": ")") + offered +
                 R"(", "url": "https://dl.test/a.zip", "signature": "c2ln"})"};
    auto result = check_for_update(request({"https://a.test/"}), http.get());
    EXPECT_EQ(result.outcome, outcome) << offered << " " << result.error;
  }
}

TEST(Check, AnInvalidRunningVersionCannotBeCompared) {
  FakeHttp http;
  auto req = request({"https://a.test/"});
  // Two components do not make a semantic version. The expected text is the comparison error and
  // not the fetch error, although no reply is scripted either.
  req.current_version = "0.1";
  auto result = check_for_update(req, http.get());
  EXPECT_EQ(result.outcome, CheckOutcome::failed);
  // rfind with position 0 can match only at the start, so a result of 0 means the error begins
  // with this prefix.
  EXPECT_EQ(result.error.rfind("Unable to compare version: ", 0), 0u) << result.error;
}

}  // namespace
}  // namespace sonvera::update

namespace sonvera::update {
namespace {

// The download error in the flow tests ends with this same number and phrase.
TEST(Http, StatusCarriesItsStandardReasonPhrase) {
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(500), "500 Internal Server Error");
  EXPECT_EQ(status_with_reason(429), "429 Too Many Requests");
  EXPECT_EQ(status_with_reason(599), "599");  // no standard phrase
}

}  // namespace
}  // namespace sonvera::update
