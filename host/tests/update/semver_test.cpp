/*
 * Pins the behaviour of parse_semver and of the Semver comparisons and to_string. The ordering
 * tests build their values through v(), which reports a parse failure with its error text, while
 * the accept and reject tests call parse_semver directly and look at the optional version.
 * Comparisons run in both directions, so an ordering that holds one way only is caught.
 */
#include "update/semver.hpp"

#include <gtest/gtest.h>

namespace sonvera::update {
namespace {

Semver v(const char* text) {
  // A failed parse is a non-fatal failure: the test goes on with a default Semver, so later
  // comparisons may fail as well.
  auto parsed = parse_semver(text);
  EXPECT_TRUE(parsed.version) << text << ": " << parsed.error;
  return parsed.version.value_or(Semver{});
}

TEST(Semver, PrecedenceFollowsTheReferenceChain) {
  const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                         "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                         "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                         "1.1.0",       "2.0.0",         "10.0.0"};
  // The chain must stay strictly ascending, because the indexes serve as the expected order. With
  // i = 7 ("1.0.0") and j = 6 ("1.0.0-rc.1") both sides must be greater, and i == j checks
  // equality.
  constexpr std::size_t n = std::size(chain);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      auto order = v(chain[i]) <=> v(chain[j]);
      EXPECT_EQ(order, i <=> j) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(Semver, OrdersEdgeCases) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  // The explicit Case on the entries lets the braced list deduce its type. The long numeric
  // identifiers exceed 64 bits, so they must compare without overflow.
  for (auto [lower, higher] : {
           Case{"0.1.4", "0.1.5"},
           Case{"0.1.5-beta", "0.1.5"},
           Case{"0.1.4", "0.1.5-beta"},
           Case{"1.0.0-2", "1.0.0-10"},             // numeric, not textual
           Case{"1.0.0-999", "1.0.0-a"},            // numbers below words
           Case{"1.0.0-Z", "1.0.0-a"},              // ASCII order
           Case{"1.0.0-alpha-1", "1.0.0-alpha-2"},  // hyphen inside an identifier
           Case{"1.0.0-99999999999999999999999", "1.0.0-100000000000000000000000"},
           Case{"9.9.9", "18446744073709551615.0.0"},
       }) {
    EXPECT_LT(v(lower), v(higher)) << lower << " < " << higher;
    EXPECT_GT(v(higher), v(lower)) << higher << " > " << lower;
  }
}

TEST(Semver, BuildMetadataIsIgnoredForPrecedenceButKeptForDisplay) {
  EXPECT_EQ(v("1.0.0+build.1"), v("1.0.0+build.2"));
  EXPECT_EQ(v("1.0.0-rc.1+001"), v("1.0.0-rc.1"));
  // As text "zzz" sorts after "aaa", so this holds only if the pre-release decides and the build
  // part is left out.
  EXPECT_LT(v("1.0.0-rc.1+zzz"), v("1.0.0+aaa"));
  EXPECT_EQ(v("1.0.0-rc.1+exp.sha.5114f85").to_string(), "1.0.0-rc.1+exp.sha.5114f85");
  EXPECT_EQ(v("0.1.5").to_string(), "0.1.5");
}

TEST(Semver, RejectsInvalidText) {
  // 18446744073709551616 is 2^64, one above the largest major number accepted in OrdersEdgeCases.
  for (const char* bad : {"",
                          "1",
                          "1.2",
                          "1.2.3.4",
                          "01.2.3",
                          "1.02.3",
                          "1.2.03",
                          "v1.2.3",
                          " 1.2.3",
                          "1.2.3 ",
                          "1.2.3-",
                          "1.2.3+",
                          "1.2.3-alpha..1",
                          "1.2.3-01",
                          "1.2.3-al_pha",
                          "1.2.3+bu!ld",
                          "1..3",
                          "a.b.c",
                          "-1.2.3",
                          "18446744073709551616.0.0",
                          "1.2.3-beta+"}) {
    auto parsed = parse_semver(bad);
    EXPECT_FALSE(parsed.version) << '"' << bad << '"';
    EXPECT_FALSE(parsed.error.empty()) << '"' << bad << '"';
  }
}

TEST(Semver, AcceptsLeadingZerosOnlyWhereAllowed) {
  EXPECT_TRUE(parse_semver("0.0.0").version);
  EXPECT_TRUE(parse_semver("1.0.0-0.3.7").version);
  EXPECT_TRUE(parse_semver("1.0.0-0a").version);       // alphanumeric, not a number
  EXPECT_TRUE(parse_semver("1.0.0+0001.02").version);  // build metadata may have them
  EXPECT_TRUE(parse_semver("1.0.0-x-y-z.--").version);
}

}  // namespace
}  // namespace sonvera::update
