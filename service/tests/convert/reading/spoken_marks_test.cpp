// What is said for citation marks, math glyphs and markup.
#include "convert/reading/spoken_marks.hpp"

#include <gtest/gtest.h>

#include "convert/convert.hpp"

namespace sonvera::convert::detail {
namespace {

struct Said {
  const char* shown;
  const char* said;
};

TEST(CitationMarks, ShownNotSaid) {
  const Said cases[] = {
      {"[12]", ""},
      {"[12].", "."},
      {"[3,", ""},  // "[3, 5–7]" split at its space
      {"5\xE2\x80\x93"
       "7]",
       ""},
      {"[1,2,14],", ","},
      {"system[12],", "system,"},
      {"array[0]", "array[0]"},  // an index, not a citation
      {"[x]", "[x]"},
      {"[Smith", "[Smith"},  // author-year stays
      {"(2020)", "(2020)"},
      {"word", "word"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_citation_marks(c.shown), c.said) << c.shown;
}

TEST(MathGlyphs, SaidAsWordsOrLeftOut) {
  const Said cases[] = {
      {"\xF0\x9D\x91\xA5", "x"},                  // mathematical italic x
      {"\xF0\x9D\x9B\xBC", "\xCE\xB1"},           // mathematical italic alpha → α
      {"\xF0\x9D\x9F\x8F", "1"},                  // mathematical bold digit one
      {"\xE2\x89\xA4", "less than or equal to"},  // ≤
      {"a\xE2\x86\x92"
       "b",
       "a to b"},  // a→b
      {"\\cite{#1}", "cite 1"},
      {"\\section[..]{..}", "section[..] .."},
      {"x\xE2\x83\x97", "x"},            // combining arrow over x
      {"\xEF\x80\x80", ""},              // a private glyph of a large bracket
      {"na\xC3\xAFve", "na\xC3\xAFve"},  // letters with marks stay
  };
  for (const auto& c : cases) EXPECT_EQ(spoken_glyphs(c.shown), c.said) << c.shown;
}

TEST(SpokenWord, CitationsSilentWordsKept) {
  EXPECT_EQ(spoken_word("[12]", false), "");
  EXPECT_EQ(spoken_word("results[3].", true), "results.");
  EXPECT_EQ(spoken_word("e.g.", false), "for example");
  EXPECT_EQ(spoken_word("x\xC2\xB2", false), "x squared");
}

}  // namespace
}  // namespace sonvera::convert::detail
