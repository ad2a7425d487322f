/*
 * Checks how a release manifest is read, in two stages: read_manifest_json parses the text and
 * checks the JSON, and release_from_manifest picks the release for one platform. The read() helper
 * chains them and passes on the error of the stage that failed, so tests see one result with
 * either a release or a text. The date check for pub_date is also tested on its own through
 * rfc3339_error.
 */
#include "update/manifest.hpp"

#include <gtest/gtest.h>

namespace sonvera::update {
namespace {

constexpr const char* kPlatform = "windows-x86_64";

// Reads JSON text through both stages; the error of whichever stage failed.
ManifestResult<Release> read(const std::string& body) {
  auto json = read_manifest_json(body);
  // The second stage needs a parsed value, so a failure in the first must return here, before
  // json.value is dereferenced.
  if (!json.value) return {std::nullopt, json.error};
  return release_from_manifest(*json.value, kPlatform);
}

TEST(Manifest, ReadsTheStaticForm) {
  // The entry for kPlatform wins over the top-level url, while the Linux entry and the unknown
  // extra field are passed over without an error.
  auto result = read(R"({
    "version": "v0.1.5", "notes": "Fixes\n- faster", "pub_date": "2024-05-01T10:00:00Z",
    "platforms": {
      "linux-x86_64": {"url": "https://example.test/l.zip", "signature": "other"},
      "windows-x86_64": {"url": "https://example.test/w.zip", "signature": "c2ln",
                         "with_elevated_task": true}
    },
    "url": "https://example.test/ignored.zip", "extra": [1, 2]
  })");
  ASSERT_TRUE(result.value) << result.error;
  EXPECT_EQ(result.value->version.to_string(), "0.1.5");
  EXPECT_EQ(result.value->notes, "Fixes\n- faster");
  EXPECT_EQ(result.value->url, "https://example.test/w.zip");
  EXPECT_EQ(result.value->signature, "c2ln");
  EXPECT_TRUE(result.value->with_elevated_task);
}

TEST(Manifest, ReadsTheFlatFormWithNameForVersion) {
  // The flat form has no platforms object, so url and signature come from the top level, and name
  // stands in for the missing version.
  auto result = read(R"({"name": "vv2.0.0-rc.1", "url": "http://example.test/a.zip",
                         "signature": "c2ln"})");
  ASSERT_TRUE(result.value) << result.error;
  EXPECT_EQ(result.value->version.to_string(), "2.0.0-rc.1");  // every leading "v" goes
  // Optional fields left out do not fail the read: notes stays empty and with_elevated_task is
  // false.
  EXPECT_FALSE(result.value->notes);
  EXPECT_FALSE(result.value->with_elevated_task);
}

TEST(Manifest, ReportsEachRuleWithItsText) {
  struct Case {
    const char* body;
    const char* error;  // exact text, or a prefix when it ends with "…"
  };
  // Each body breaks one rule and must give that rule's own text. A platforms object that lacks
  // the wanted platform is an error of its own, and wrong JSON types are refused rather than
  // converted, so "yes" is not a boolean. In the pub_date case, 2024-02-30 has the right form but
  // fails because that February has 29 days.
  const Case cases[] = {
      {R"({"version": "0.1.5", "platforms": {"linux-x86_64": {"url": "https://a/b", "signature": "s"}}})",
       "the platform `windows-x86_64` was not found on the response `platforms` object"},
      {R"({"version": "0.1.5", "url": "https://a/b"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version": "0.1.5", "signature": "s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "0.1.5", "platforms": {"windows-x86_64": {"signature": "s"}}})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "0.1.5", "pub_date": "yesterday", "url": "https://a/b", "signature": "s"})",
       "invalid value for `pub_date`: …"},
      {R"({"version": "0.1.5", "pub_date": "2024-02-30T00:00:00Z", "url": "https://a/b", "signature": "s"})",
       "invalid value for `pub_date`: the day is out of range"},
      {R"({"version": "one", "url": "https://a/b", "signature": "s"})",
       "Unable to compare version: …"},
      {R"({"notes": "x", "url": "https://a/b", "signature": "s"})", "missing field `version`"},
      {R"({"version": 5})", "invalid type for `version`: expected a string, found number"},
      {R"({"version": "0.1.5", "notes": 1, "url": "https://a/b", "signature": "s"})",
       "invalid type for `notes`: expected a string, found number"},
      {R"({"version": "0.1.5", "with_elevated_task": "yes", "url": "https://a/b", "signature": "s"})",
       "invalid type for `with_elevated_task`: expected a boolean, found string"},
      {R"({"version": "0.1.5", "url": "file:///etc/passwd", "signature": "s"})",
       "invalid value for `url`: …"},
      {R"([1, 2])", "invalid type: expected a JSON object, found array"},
      {"not json", "[json.exception.parse_error…"},
  };
  for (const auto& c : cases) {
    auto result = read(c.body);
    ASSERT_FALSE(result.value) << c.body;
    std::string want = c.error;
    // The ellipsis character takes three bytes in UTF-8, hence the 3. For "invalid value for
    // `url`: …" the text up to the space after the colon remains and is compared as a prefix.
    if (want.size() >= 3 && want.substr(want.size() - 3) == "…") {
      want.resize(want.size() - 3);
      EXPECT_EQ(result.error.substr(0, want.size()), want) << c.body << " → " << result.error;
      // An error equal to the bare prefix would pass the comparison above, so this asks for some
      // detail after it.
      EXPECT_GT(result.error.size(), want.size()) << "no detail for " << c.body;
    } else {
      EXPECT_EQ(result.error, want) << c.body;
    }
  }
}

TEST(Manifest, NullCountsAsAbsent) {
  // A null platforms object must lead to the flat form; if it counted as present, the lookup of
  // the platform would fail here.
  auto result = read(R"({"version": "0.1.5", "notes": null, "pub_date": null, "platforms": null,
                         "url": "https://a/b", "signature": "s", "with_elevated_task": null})");
  ASSERT_TRUE(result.value) << result.error;
  EXPECT_FALSE(result.value->notes);
}

TEST(Rfc3339, AcceptsValidDateTimes) {
  // Lower-case t and z and a space as separator are accepted, and so is second 60, the leap
  // second. 2024 and 2000 both have a February 29, the latter because it is divisible by 400.
  for (const char* good : {"2024-05-01T10:00:00Z", "2024-05-01t10:00:00z", "2024-05-01 10:00:00Z",
                           "2024-02-29T23:59:60.123456789+05:30", "2000-02-29T00:00:00-00:00",
                           "1999-12-31T23:59:59.5-12:00"}) {
    EXPECT_EQ(rfc3339_error(good), std::nullopt) << good;
  }
}

TEST(Rfc3339, RejectsInvalidDateTimes) {
  // These sit just past the limits: 1900 is divisible by 100 but not by 400 and so has no February
  // 29, hour 24 and second 61 are one too high, a dot needs digits after it, and an offset needs
  // its colon. Text after a complete value is refused as well.
  for (const char* bad :
       {"", "2024-05-01", "2024-05-01T10:00:00", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z", "2024-04-31T00:00:00Z", "2024-05-01T24:00:00Z",
        "2024-05-01T10:60:00Z", "2024-05-01T10:00:61Z", "2024-05-01T10:00:00.Z",
        "2024-05-01T10:00:00+0530", "2024-05-01T10:00:00+24:00", "2024-05-01T10:00:00Zjunk",
        "24-05-01T10:00:00Z", "2024/05/01T10:00:00Z"}) {
    EXPECT_NE(rfc3339_error(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace sonvera::update
