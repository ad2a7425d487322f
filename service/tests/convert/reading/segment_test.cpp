/*
 * Checks how running text is cut into sentences and words, and what the speech engine is given for
 * raised digits and primes. The sentence cases form a table: each SplitCase runs as a test of its
 * own, in which sentences_of turns the result of split_sentences into plain strings to compare.
 * The remaining tests look at the page stored on the words and at the spoken form of powers.
 */
#include "convert/reading/segment.hpp"

#include <gtest/gtest.h>

#include "convert/convert.hpp"

namespace sonvera::convert {
namespace {

// Joins the words of each sentence with single spaces, so the expected strings show where words
// and sentences break but not the original white space: "  A\tb\n c." compares as "A b c.".
std::vector<std::string> sentences_of(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& s : split_sentences(text)) {
    std::string joined;
    for (const auto& w : s.words) joined += (joined.empty() ? "" : " ") + w.text;
    out.push_back(joined);
  }
  return out;
}

// One row of the table: name becomes part of the test's name, and want lists the sentences in
// order, empty when the text has no words.
struct SplitCase {
  const char* name;
  const char* text;
  std::vector<std::string> want;
};

// Needs no set-up of its own; it only ties the parameter type to the suite.
class SentenceSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SentenceSplit, SplitsAtSentenceEndsOnly) {
  EXPECT_EQ(sentences_of(GetParam().text), GetParam().want);
}

// Many rows pin down a stop that can go either way. "e.g." before a capital does not end a
// sentence, but "etc." does; "No. 5" holds together, while "no. Then" splits; "2.1." opening a
// heading stays with its title, while "2019." closes a sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, SentenceSplit,
    ::testing::Values(
        SplitCase{"plain",
                  "One two. Three four! Five six? Seven",
                  {"One two.", "Three four!", "Five six?", "Seven"}},
        SplitCase{"titles",
                  "Dr. Smith met Mr. Jones. They talked.",
                  {"Dr. Smith met Mr. Jones.", "They talked."}},
        SplitCase{"latin",
                  "Use tools, e.g. Hammers, i.e. Heavy ones. Done.",
                  {"Use tools, e.g. Hammers, i.e. Heavy ones.", "Done."}},
        SplitCase{"decimals",
                  "Pi is 3.14 roughly. It costs $2.50 now.",
                  {"Pi is 3.14 roughly.", "It costs $2.50 now."}},
        SplitCase{"initials", "J. R. Tolkien wrote it. Yes.", {"J. R. Tolkien wrote it.", "Yes."}},
        SplitCase{"lowercase continues",
                  "It ends at 5 p.m. and then more. Next.",
                  {"It ends at 5 p.m. and then more.", "Next."}},
        SplitCase{
            "quotes",
            "He said \"Stop.\" Then he left. \xE2\x80\x9CWhy?\xE2\x80\x9D she asked.",
            {"He said \"Stop.\"", "Then he left.", "\xE2\x80\x9CWhy?\xE2\x80\x9D she asked."}},
        SplitCase{"question inside quote",
                  "\"Really?\" he asked. Fine.",
                  {"\"Really?\" he asked.", "Fine."}},
        SplitCase{"etc before capital",
                  "Apples, pears etc. Then more.",
                  {"Apples, pears etc.", "Then more."}},
        SplitCase{"ellipsis", "Wait\xE2\x80\xA6 Go on.", {"Wait\xE2\x80\xA6", "Go on."}},
        SplitCase{"dashes ride along",
                  "Yes \xE2\x80\x94 no. - Maybe.",
                  {"Yes \xE2\x80\x94 no.", "- Maybe."}},
        SplitCase{"number sign",
                  "See No. 5 here. I said no. Then left.",
                  {"See No. 5 here.", "I said no.", "Then left."}},
        SplitCase{"spaces", "  A\tb\n c.\xC2\xA0  D.  ", {"A b c.", "D."}},
        SplitCase{"empty", "   ", {}},
        SplitCase{
            "heading number stays", "2.1. Scope of work. Next.", {"2.1. Scope of work.", "Next."}},
        SplitCase{"roman heading number", "IV. Results Follow", {"IV. Results Follow"}},
        SplitCase{"year ends a sentence",
                  "We moved in 2019. Then we left.",
                  {"We moved in 2019.", "Then we left."}},
        SplitCase{"journal abbreviations",
                  "See Comput. Commun. Rev. 12, 3. Then more.",
                  {"See Comput. Commun. Rev. 12, 3.", "Then more."}},
        SplitCase{"urls versions decimals",
                  "Visit https://example.org/A.B/c. Use v1.2.3 or 2.5. Done.",
                  {"Visit https://example.org/A.B/c.", "Use v1.2.3 or 2.5.", "Done."}},
        SplitCase{"email",
                  "Write to a.b@Example.com. Thanks.",
                  {"Write to a.b@Example.com.", "Thanks."}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "heading number stays"
      // becomes "heading_number_stays". Names must still differ after this change, as duplicates
      // are refused.
      std::string n = info.param.name;
      for (auto& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      // The cast above matters for bytes over 127, since isalnum is undefined for a negative char.
      return n;
    });

TEST(Segment, WordsCarryTheirPage) {
  const auto s = split_sentences("A b. C d.", 7);
  // Without this the loop below would pass on an empty result, having checked no word.
  ASSERT_EQ(s.size(), 2u);
  for (const auto& sentence : s)
    for (const auto& w : sentence.words) EXPECT_EQ(w.page, 7);
}

TEST(SpokenExponent, PowersSaidFootnoteMarksDropped) {
  struct Case {
    const char* word;
    const char* want;
  };
  // An empty result means there is no spoken form to put in place of the word, as with "plain" or
  // a raised 2 standing alone. A mark after a longer word or name is a footnote's and is dropped,
  // so "CRC-128" loses its raised 10, while after a number, a bracket or a single letter it is a
  // power. The letter may have a number in front, as in "486662x", and punctuation after the mark
  // is kept: a raised 2 and a comma after x give "x squared,".
  const Case cases[] = {
      {"x\xC2\xB2,", "x squared,"},
      {"y\xC2\xB3", "y cubed"},
      {"2\xC2\xB9\xC2\xB2\xE2\x81\xB8", "2 to the power 128"},
      {"x\xE2\x81\xBB\xC2\xB9", "x to the power minus 1"},
      {"486662x\xC2\xB2", "486662x squared"},
      {"\xE2\x88\x92x\xC2\xB2", "\xE2\x88\x92x squared"},
      {"(x)\xC2\xB2.", "(x) squared."},
      {"result\xC2\xB9", "result"},  // a footnote's mark
      {"CRC-128\xC2\xB9\xE2\x81\xB0", "CRC-128"},
      {"subr.so\xE2\x81\xB5", "subr.so"},
      {"v\xE2\x80\xB2", "v prime"},
      {"B\xE2\x80\xB2(x)", ""},  // a prime inside a word is left to the engine
      {"plain", ""},
      {"\xC2\xB2", ""},
      {"caf\xC3\xA9", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::spoken_exponent(c.word), c.want) << c.word;
  // Inside a sentence as at its end, the power is what the engine is given.
  EXPECT_EQ(detail::speech_form("x\xC2\xB2", false), "x squared");
  EXPECT_EQ(detail::speech_form("x\xC2\xB2.", true), "x squared.");
}

}  // namespace
}  // namespace sonvera::convert
