/*
 * Checks how text turns into sentences, paragraphs and chapters, how unreadable bytes are refused,
 * and how words with raised digits are put into speech. Each test feeds literal input straight to
 * the converter's functions and compares the result by value, with no service or file involved.
 * Two helpers flatten nested results into lists of strings, so one comparison covers content and
 * order and a mismatch prints as readable text. Where a test goes on to index into a result, it
 * mostly asserts the size first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "convert.hpp"
#include "internal.hpp"

namespace sonvera::convert {
namespace {

// Rebuilds each sentence from its words with one space between them, so the expected strings say
// nothing about the whitespace of the input. Tabs, line breaks and no-break spaces all have to be
// gone by then, as the "spaces" case shows.
std::vector<std::string> sentences_of(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& s : split_sentences(text)) {
    std::string joined;
    for (const auto& w : s.words) joined += (joined.empty() ? "" : " ") + w.text;
    out.push_back(joined);
  }
  return out;
}

// The name ends up in the name of the generated test, so it must stay unique even after its spaces
// have become underscores.
struct SplitCase {
  const char* name;
  const char* text;
  std::vector<std::string> want;
};

class SentenceSplit : public ::testing::TestWithParam<SplitCase> {};

// An empty list is a valid expectation: text made of blanks alone must yield no sentence, not one
// empty sentence.
TEST_P(SentenceSplit, SplitsAtSentenceEndsOnly) {
  EXPECT_EQ(sentences_of(GetParam().text), GetParam().want);
}

// A full stop followed by a capital is not enough to split. It ends a sentence after "etc." or
// "2019" but not after "Dr.", "e.g.", an initial or a leading heading number. "No." goes both
// ways: "No. 5" runs on, while "no. Then" splits. The bytes E2 80 9C and E2 80 9D are curly
// quotes, E2 80 A6 is the ellipsis, E2 80 94 the long dash and C2 A0 the no-break space. A new
// abbreviation rule needs a case on each side.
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
      // GoogleTest takes only letters, digits and underscores in the name of a parameterised test,
      // so "lowercase continues" becomes "lowercase_continues".
      std::string n = info.param.name;
      // The cast in the loop matters because isalnum is undefined for negative values, which a
      // plain char can hold.
      for (auto& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(Segment, WordsCarryTheirPage) {
  // The page number is given once for the whole text and must reach the words of both sentences.
  const auto s = split_sentences("A b. C d.", 7);
  // Without this check an empty result would skip the loops below and pass.
  ASSERT_EQ(s.size(), 2u);
  for (const auto& sentence : s)
    for (const auto& w : sentence.words) EXPECT_EQ(w.page, 7);
}

// A single line break only joins lines, a blank line ends a paragraph, and "# " opens a chapter.
// The charset parameter after the media type must not stop the text from being recognised.
TEST(TextDocument, BlankLinesSeparateParagraphsAndHashesMakeChapters) {
  const std::string txt =
      "# Part One\n\nFirst line\ncontinues here. Second sentence.\n\nNew paragraph.\n\n"
      "# Part Two\n\nLast words.\n";
  const auto doc = extract_document(txt, "text/plain; charset=utf-8", "notes.txt");
  EXPECT_EQ(doc.document_type, "txt");
  // Stops the test here if the count is wrong, since the lines below index into the chapters.
  ASSERT_EQ(doc.chapters.size(), 2u);
  EXPECT_EQ(doc.chapters[0].title, "Part One");
  ASSERT_EQ(doc.chapters[0].paragraphs.size(), 2u);
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences.size(), 2u);
  // The third word comes from the second input line, which proves that the line break did not end
  // the sentence.
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences[0].words[2].text, "continues");
  EXPECT_EQ(doc.chapters[1].title, "Part Two");
  // Counts 4 + 2 words in the first paragraph, 2 in the second and 2 in the last chapter. The four
  // words of the two headings are left out.
  EXPECT_EQ(doc.word_count(), 10u);
  EXPECT_EQ(doc.title, "notes");  // no heading names the document: the file name does
}

// Covers headings without "#": a line underlined with "=" or "-", a numbered line standing alone,
// and a line in capitals.
TEST(TextDocument, HeadingsFromNumbersUnderlinesAndCapitals) {
  const std::string txt =
      "Preface words here.\n\n"
      "Getting Started\n===============\n\nFirst steps.\n\n"
      "1. Definitions.\n\n\"Work\" means the thing.\n\n"
      "1.1 Fine Print\n\nSmall words.\n\n"
      "1. open the lid and\nlook inside.\n\n"
      "Options\n-------\n\nFlags.\n\n"
      "END OF TERMS\n\nBye.\n";
  // The words before the first heading need a chapter too, and it takes its title from this file
  // name: "licence".
  const auto doc = extract_document(txt, "text/plain", "licence.txt");
  std::vector<std::string> titles;
  // Puts the level before the title, so "2 1. Definitions." reads as level 2 with the title "1.
  // Definitions.".
  for (const auto* c : flatten_chapters(doc))
    titles.push_back(std::to_string(c->level) + " " + c->title);
  // Depth follows the kind of heading: "=" and capitals give level 1, "-" and "1." give level 2,
  // "1.1" gives level 3. The second "1." line is missing here because it continues on the next
  // line.
  EXPECT_EQ(titles, (std::vector<std::string>{"1 licence", "1 Getting Started", "2 1. Definitions.",
                                              "3 1.1 Fine Print", "2 Options", "1 END OF TERMS"}));
  // A numbered line that runs on is a list item and stays text.
  EXPECT_EQ(flatten_chapters(doc)[3]->text(), "Small words.\n\n1. open the lid and look inside.");
}

TEST(TextDocument, NoHeadingsGiveOneChapterNamedAfterTheFile) {
  // The type is left empty, and the name is an address with folders and a query. Only "my_notes"
  // may survive from it, with the underscore turned into a space.
  const auto doc = extract_document("Just one line.", "", "https://x.test/files/my_notes.txt?x=1");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.title, "my notes");
  EXPECT_EQ(doc.chapters[0].title, "my notes");
}

// Byte E9 followed by a space is not valid UTF-8, so the text has to be read as Latin-1, where E9
// is an accented e. In UTF-8 that letter is the two bytes C3 A9.
TEST(TextDocument, Latin1IsDecoded) {
  const auto doc = extract_document("Caf\xE9 au lait.", "text/plain", "a.txt");
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences[0].words[0].text, "Caf\xC3\xA9");
}

TEST(ExtractDocument, RejectsWhatItCannotRead) {
  struct Case {
    // Has to be a std::string because the PNG case contains NUL bytes, and a C string would end at
    // the first one. That is also why the lengths 11 and 4 are given by hand below.
    std::string bytes;
    const char* type;
    ConvertError::Kind kind;
  };
  // Separates the three refusals: Empty for no bytes or only blanks, Unsupported for a kind of
  // file that is not handled, and Broken for a known kind with a damaged body. The ZIP case gives
  // no type, so its bytes alone must identify it.
  const std::vector<Case> cases = {
      {"", "text/plain", ConvertError::Kind::Empty},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "image/png", ConvertError::Kind::Unsupported},
      {"%PDF-1.4 garbage", "application/pdf", ConvertError::Kind::Broken},
      {std::string("PK\x03\x04", 4) + "word/document.xml junk", "", ConvertError::Kind::Broken},
      {"   \n\n  ", "text/plain", ConvertError::Kind::Empty},
  };
  for (const auto& c : cases) {
    // EXPECT_THROW would check only the type of the exception, while the kind is what tells these
    // cases apart.
    try {
      (void)extract_document(c.bytes, c.type, "x");
      // Records the failure and lets the loop go on, so one accepted input does not hide the cases
      // after it.
      ADD_FAILURE() << "accepted " << c.type;
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.type << ": " << e.what();
    }
  }
}

// A chapter comes before its children, and the whole subtree of a child before its next sibling:
// "a1x" must precede "a2".
TEST(Chapters, FlattenIsDepthFirst) {
  Document doc;
  doc.chapters.resize(2);
  doc.chapters[0].title = "a";
  doc.chapters[0].children.resize(2);
  doc.chapters[0].children[0].title = "a1";
  doc.chapters[0].children[1].title = "a2";
  doc.chapters[0].children[0].children.resize(1);
  doc.chapters[0].children[0].children[0].title = "a1x";
  doc.chapters[1].title = "b";
  std::vector<std::string> order;
  for (const auto* c : flatten_chapters(doc)) order.push_back(c->title);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}));
}

// An empty result means the word has no spoken form of its own. Raised digits count as a power
// after a single letter, a number or a closing bracket, and are dropped as a footnote mark after a
// longer word.
TEST(SpokenExponent, PowersSaidFootnoteMarksDropped) {
  struct Case {
    const char* word;
    const char* want;
  };
  // The raised 1, 2 and 3 take two bytes in UTF-8 and the other raised digits three, so a number
  // can mix both lengths: C2 B9, C2 B2, E2 81 B8 reads as 128. "CRC-128" ends in a digit yet loses
  // its mark, unlike the plain "2". Punctuation after the power is kept.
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
  // The full stop has to survive the rewriting, since it closes the sentence.
  EXPECT_EQ(detail::speech_form("x\xC2\xB2.", true), "x squared.");
}

// Chapter titles depth first, each with its level: "2 8.2 Using".
std::vector<std::string> outline_of(const std::vector<detail::Block>& blocks) {
  // Needed for the call to build_chapters, but not part of the outline, so the outline shows
  // nothing of the document's title.
  std::string title;
  std::vector<std::string> out;
  // A lambda declared with auto could not name itself in its own body, so the recursion goes
  // through std::function and a captured reference.
  const std::function<void(const Chapter&)> walk = [&](const Chapter& c) {
    out.push_back(std::to_string(c.level) + " " + c.title);
    for (const auto& k : c.children) walk(k);
  };
  for (const auto& c : detail::build_chapters(blocks, title)) walk(c);
  return out;
}

TEST(BuildChapters, EmptyHeadingsGoParentsOfFlattenedSectionsStay) {
  using B = detail::Block;
  // Five ranks of headings, the first naming the document; the tree keeps
  // three, so "8.2.1" and "8.2.1.1" become siblings and "8.2.1" has no
  // words of its own, nor any below it.
  const std::vector<B> blocks = {
      {1, "Manual", 1, {}},       {2, "8 Threads", 1, {}},  {0, "Intro text.", 1, {}},
      {3, "8.1 Contents", 1, {}}, {3, "8.2 Using", 1, {}},  {4, "8.2.1 Options", 1, {}},
      {5, "8.2.1.1 Deep", 1, {}}, {0, "Deep text.", 1, {}}, {3, "8.3 Left empty", 1, {}},
      {0, "\xE2\x80\x94", 1, {}},
  };
  // "Manual" became the title, which moves "8 Threads" up to level 1. "8.1 Contents" has no text
  // and "8.3 Left empty" only a dash, so both go. "8.2.1 Options" stays although its text now sits
  // under a sibling.
  EXPECT_EQ(outline_of(blocks), (std::vector<std::string>{"1 8 Threads", "2 8.2 Using",
                                                          "3 8.2.1 Options", "3 8.2.1.1 Deep"}));
}

// Dropping empty headings would leave no chapter at all here, and that must be an exception, not
// an empty list.
TEST(BuildChapters, OnlyEmptyHeadingsIsAnEmptyDocument) {
  std::string title;
  EXPECT_THROW((void)detail::build_chapters({{1, "A", 1, {}}, {2, "B", 1, {}}}, title),
               ConvertError);
}

}  // namespace
}  // namespace sonvera::convert
