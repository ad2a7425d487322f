/*
 * Checks the small rules at the edges of the service: lengths and addresses taken from requests,
 * the gate in front of password hashing, and the handling of UTF-8 and XML text. Most tests walk a
 * table of inputs with the wanted result and print the input when a row fails. The rows sit on
 * boundaries, such as the largest code point or a number too long for 64 bits.
 */
#include <gtest/gtest.h>

#include "http/connection.hpp"
#include "http/hash_gate.hpp"
#include "util/text.hpp"

namespace sonvera {
namespace {

// The whole text must be digits. A sign, a space, a suffix or a hex prefix gives no value, and so
// does overflow: 18 nines fit in 64 bits, 23 do not.
TEST(Limits, ContentLengthMustBeAPlainNumber) {
  struct Row {
    const char* text;
    // An empty optional means refused, which keeps it apart from a valid length of 0.
    std::optional<std::uint64_t> want;
  };
  const Row rows[] = {{"0", 0},
                      {"8388608", 8388608},
                      {"999999999999999999", 999999999999999999ULL},
                      {"99999999999999999999999", std::nullopt},
                      {"", std::nullopt},
                      {"-1", std::nullopt},
                      {"12abc", std::nullopt},
                      {" 12", std::nullopt},
                      {"0x10", std::nullopt}};
  for (const auto& r : rows) EXPECT_EQ(http::parse_length(r.text), r.want) << r.text;
}

// An IPv4 address written in IPv6 form is reduced to its IPv4 form first, so one client has one
// key whichever way it connects.
TEST(Limits, LoopbackAddressesShareOneKey) {
  for (const char* a : {"127.0.0.1", "127.0.0.2", "127.255.1.9", "::1", "::ffff:127.0.0.3"}) {
    EXPECT_EQ(http::address_key(a), "loopback") << a;
  }
  EXPECT_EQ(http::address_key("192.168.1.5"), "192.168.1.5");
  EXPECT_EQ(http::address_key("::ffff:10.0.0.1"), "10.0.0.1");
  EXPECT_NE(http::address_key("2001:db8::1"), "loopback");
}

// Two slots and a queue of zero: the third caller is turned away at once instead of waiting. The
// returned value holds the slot, and resetting it gives the slot back.
TEST(Limits, HashGateTurnsAwaySignInsBeyondItsSlotsAndQueue) {
  http::HashGate gate(2, 0);
  auto a = gate.enter();
  auto b = gate.enter();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(gate.enter());  // both slots busy, no queue
  a.reset();
  EXPECT_TRUE(gate.enter());  // a slot came back
}

// The result is the length of the first sequence, or 0 if it is not well formed. Overlong forms
// count as broken even though their bits would decode to a character.
TEST(Limits, Utf8SequencesAreCheckedStrictly) {
  struct Row {
    const char* bytes;
    std::size_t want;
  };
  const Row rows[] = {{"a", 1},
                      {"\xC3\xA9", 2},
                      {"\xE2\x82\xAC", 3},
                      {"\xF0\x9F\x98\x80", 4},
                      {"\xC0\xAF", 0},          // overlong
                      {"\xE0\x80\xAF", 0},      // overlong
                      {"\xED\xA0\x80", 0},      // surrogate
                      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
                      {"\xE2\x82", 0},          // cut off
                      {"\x80", 0},
                      {"", 0}};
  for (const auto& r : rows) EXPECT_EQ(util::utf8_sequence_length(r.bytes), r.want) << r.bytes;
}

TEST(Text, BrokenUtf8IsRepairedByteByByteAndGoodTextKept) {
  struct Row {
    std::string in;
    // Empty when the input is already valid and must come back unchanged.
    std::string want;
  };
  // The replacement character U+FFFD. One stands for each broken byte, so a three-byte surrogate
  // becomes three of them.
  const std::string fffd = "\xEF\xBF\xBD";
  const Row rows[] = {{"plain caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", ""},
                      {"lone \xED\xA0\x80 surrogate", "lone " + fffd + fffd + fffd + " surrogate"},
                      {"over\xC0\xAFlong", "over" + fffd + fffd + "long"},
                      {"high \xF4\x90\x80\x80", "high " + fffd + fffd + fffd + fffd},
                      {"cut \xE2\x82", "cut " + fffd + fffd},
                      {"latin \xFF\xAB", "latin " + fffd + fffd},
                      {std::string("nul\0kept", 9), ""}};
  for (const auto& r : rows) {
    const std::string want = r.want.empty() ? r.in : r.want;
    EXPECT_EQ(util::is_utf8(r.in), r.want.empty()) << r.in;
    EXPECT_EQ(util::repair_utf8(r.in), want) << r.in;
    EXPECT_TRUE(util::is_utf8(util::repair_utf8(r.in))) << r.in;
  }
}

// Bytes above 0x7F pass through untouched: the É in the first line keeps its bytes while the
// letters around it change case.
TEST(Text, CaseAndTrimmingTouchAsciiOnly) {
  EXPECT_EQ(util::lower_ascii("Caf\xC3\x89 PDF"), "caf\xC3\x89 pdf");
  EXPECT_EQ(util::upper_ascii("caf\xC3\xA9 pdf"), "CAF\xC3\xA9 PDF");
  EXPECT_EQ(util::trim(" \t\r\n x y \v\f"), "x y");
  EXPECT_EQ(util::trimmed("\xC2\xA0x "), "\xC2\xA0x");  // a no-break space is text here
  EXPECT_EQ(util::trim("   "), "");
}

// Besides escaping the five special characters, drops what XML 1.0 does not allow, such as the
// bell, NUL and U+FFFE. Tabs and line breaks stay, and broken UTF-8 is repaired byte by byte.
TEST(Text, XmlEscapingKeepsAnyTextWellFormed) {
  struct Row {
    std::string in;
    std::string want;
  };
  // The bell's literal is split in two because the "e" of "esc" would otherwise be read as part of
  // the hex escape.
  const Row rows[] = {{"Tom & Jerry's <\"x\">", "Tom &amp; Jerry&apos;s &lt;&quot;x&quot;&gt;"},
                      {"tab\tline\nbell\x07"
                       "esc\x1b",
                       "tab\tline\nbellesc"},
                      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
                      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
                      {"\xEF\xBF\xBEnot a character", "not a character"},
                      {std::string("nul\0byte", 8), "nulbyte"}};
  for (const auto& r : rows) EXPECT_EQ(util::xml_escape(r.in), r.want) << r.in;
}

}  // namespace
}  // namespace sonvera
