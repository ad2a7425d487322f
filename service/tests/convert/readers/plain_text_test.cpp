/*
 * Gives short texts, written out in the tests, to extract_document and checks how their lines
 * become chapters, paragraphs, sentences and words. Headings come from hashes, numbers, underlines
 * or capitals, and the title from the first line or, failing that, from the file name. The last
 * tests cover the text encoding and the kind of ConvertError raised for input that gives no
 * document.
 */
#include <gtest/gtest.h>

#include "convert/convert.hpp"

namespace sonvera::convert {
namespace {

TEST(TextDocument, BlankLinesSeparateParagraphsAndHashesMakeChapters) {
  const std::string txt =
      "# Part One\n\nFirst line\ncontinues here. Second sentence.\n\nNew paragraph.\n\n"
      "# Part Two\n\nLast words.\n";
  const auto doc = extract_document(txt, "text/plain; charset=utf-8", "notes.txt");
  EXPECT_EQ(doc.document_type, "txt");
  ASSERT_EQ(doc.chapters.size(), 2u);
  EXPECT_EQ(doc.chapters[0].title, "Part One");
  ASSERT_EQ(doc.chapters[0].paragraphs.size(), 2u);
  // A single line break does not end a sentence: "First line" and "continues here." join into one,
  // so its word at index 2 is "continues".
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences.size(), 2u);
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences[0].words[2].text, "continues");
  EXPECT_EQ(doc.chapters[1].title, "Part Two");
  // Headings are not counted: 4 + 2 words in the first paragraph, 2 in "New paragraph." and 2 in
  // "Last words." make 10.
  EXPECT_EQ(doc.word_count(), 10u);
  EXPECT_EQ(doc.title, "notes");  // no heading names the document: the file name does
}

TEST(TextDocument, HeadingsFromNumbersUnderlinesAndCapitals) {
  const std::string txt =
      "Preface words here.\n\n"
      "Getting Started\n===============\n\nFirst steps.\n\n"
      "1. Definitions.\n\n\"Work\" means the thing.\n\n"
      "1.1 Fine Print\n\nSmall words.\n\n"
      "1. open the lid and\nlook inside.\n\n"
      "Options\n-------\n\nFlags.\n\n"
      "END OF TERMS\n\nBye.\n";
  const auto doc = extract_document(txt, "text/plain", "licence.txt");
  // Each entry is the level and the title, so one comparison checks the nesting as well as the
  // order.
  std::vector<std::string> titles;
  for (const auto* c : flatten_chapters(doc))
    titles.push_back(std::to_string(c->level) + " " + c->title);
  // The words before the first heading get a chapter named after the file. "1. Definitions." has
  // one number part and sits at level 2, "1.1 Fine Print" has two and sits at level 3; a row of
  // equals signs gives level 1, a row of dashes level 2, and capitals level 1.
  EXPECT_EQ(titles, (std::vector<std::string>{"1 licence", "1 Getting Started", "2 1. Definitions.",
                                              "3 1.1 Fine Print", "2 Options", "1 END OF TERMS"}));
  // A numbered line that runs on is a list item and stays text.
  EXPECT_EQ(flatten_chapters(doc)[3]->text(), "Small words.\n\n1. open the lid and look inside.");
}

TEST(TextDocument, NoHeadingsGiveOneChapterNamedAfterTheFile) {
  // The name is taken from the address: the folders, the query and the extension go, and the
  // underscore becomes a space. The content type is empty here, so the text has to be recognised
  // without it.
  const auto doc = extract_document("Just one line.", "", "https://x.test/files/my_notes.txt?x=1");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.title, "my notes");
  EXPECT_EQ(doc.chapters[0].title, "my notes");
}

TEST(TextDocument, AShortFirstLineStandingAloneIsTheTitle) {
  struct Case {
    std::string text;
    std::string title;  // of the document and of its first chapter
    std::string first_paragraph;
  } cases[] = {
      {"Listening tips\n\nStart with something short.\n", "Listening tips",
       "Start with something short."},
      // A sentence, a letter's greeting or a long line opens the text itself.
      {"It rained all day.\n\nWe stayed in.\n", "tips", "It rained all day."},
      {"Dear Ann,\n\nThanks for the book.\n", "tips", "Dear Ann,"},
      {std::string(130, 'x') + "\n\nMore.\n", "tips", std::string(130, 'x')},
      // With nothing after it, the one line is the text.
      {"Just a line\n", "tips", "Just a line"},
  };
  for (const auto& c : cases) {
    const auto doc = extract_document(c.text, "text/plain", "tips.txt");
    ASSERT_FALSE(doc.chapters.empty()) << c.text;
    EXPECT_EQ(doc.title, c.title) << c.text;
    EXPECT_EQ(doc.chapters[0].title, c.title) << c.text;
    // Only the opening is compared, because text() also holds the paragraphs that follow, such as
    // "We stayed in." after the first sentence.
    EXPECT_EQ(doc.chapters[0].text().substr(0, c.first_paragraph.size()), c.first_paragraph)
        << c.text;
  }
}

TEST(TextDocument, Latin1IsDecoded) {
  // The byte E9 followed by a space is not valid UTF-8; read as Latin-1 it is an accented e, which
  // comes out as the two bytes C3 A9.
  const auto doc = extract_document("Caf\xE9 au lait.", "text/plain", "a.txt");
  EXPECT_EQ(doc.chapters[0].paragraphs[0].sentences[0].words[0].text, "Caf\xC3\xA9");
}

TEST(ExtractDocument, RejectsWhatItCannotRead) {
  struct Case {
    std::string bytes;
    const char* type;
    ConvertError::Kind kind;
  };
  // The PNG bytes carry an explicit length of 11 because a plain literal would end at the first of
  // its three zero bytes. Text of nothing but white space counts as Empty, just like no bytes at
  // all, while a known signature followed by junk is Broken, not Unsupported.
  const std::vector<Case> cases = {
      {"", "text/plain", ConvertError::Kind::Empty},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "image/png", ConvertError::Kind::Unsupported},
      {"%PDF-1.4 garbage", "application/pdf", ConvertError::Kind::Broken},
      {std::string("PK\x03\x04", 4) + "word/document.xml junk", "", ConvertError::Kind::Broken},
      {"   \n\n  ", "text/plain", ConvertError::Kind::Empty},
  };
  for (const auto& c : cases) {
    try {
      (void)extract_document(c.bytes, c.type, "x");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.type;
    } catch (const ConvertError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.type << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace sonvera::convert
