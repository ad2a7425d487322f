/*
 * Checks the text helpers behind asset requests: repairing and validating UTF-8, decoding percent
 * escapes, and making a path printable for the log.
 */
#include "assets/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonvera::assets {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in, out;
  };
  // A run that could still have become a character counts once, so F0 9F 8E gives one replacement.
  // In E0 80 AF the second byte cannot follow E0, so each byte stands alone and gives three.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA7"},
      {"\xFF", kFffd},
      {"a\x80z", "a" + kFffd + "z"},
      {"\xC0\xAF", kFffd + kFffd},                          // overlong "/"
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // overlong, three bytes
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF0\x9F\x8E", kFffd},                              // truncated at the end
      {"\xF0\x9F\x8Ex", kFffd + "x"},                       // truncated in the middle
      {"\xE2\x82", kFffd},
      {std::string("\0", 1), std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    // Text is valid exactly when repairing it changes nothing.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsTheRest) {
  struct Case {
    std::string in, out;
  };
  // Escapes become bytes first and the result is repaired afterwards, so %C3 alone ends as U+FFFD.
  // In "%%41" the first "%" has no two hex digits after it and stays, then %41 gives "A".
  const std::vector<Case> cases = {
      {"index%2Dabc.js", "index-abc.js"},
      {"%2d%2D", "--"},
      {"a%20b", "a b"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%%41", "%A"},
      {"%00", std::string("\0", 1)},
      {"%C3%A9", "\xC3\xA9"},
      {"%C3", kFffd},
      {"%C0%AE", kFffd + kFffd},
      {"%FF%FE", kFffd + kFffd},
      {"a+b", "a+b"},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
}

TEST(LogEscape, ControlCharactersAreShownAsHex) {
  EXPECT_EQ(escape_for_log("a\nb\r\x1B[31m\x7F"), "a\\x0ab\\x0d\\x1b[31m\\x7f");
  // Bytes above 0x7F pass through, so accented names stay readable.
  EXPECT_EQ(escape_for_log("readalong/7/3 caf\xC3\xA9"), "readalong/7/3 caf\xC3\xA9");
}

}  // namespace
}  // namespace sonvera::assets
