/*
 * Runs PDF fixtures through extract_document and checks the document that comes back: its titles,
 * page count, chapter text, sentence counts and the page recorded on the words. A helper loads a
 * whole file into a string, and the tests hand those bytes on with a content type and a file name.
 * The last test cuts such a string short and expects the failure as a ConvertError of a given
 * kind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "convert/convert.hpp"

namespace sonvera::convert {
namespace {

// A file that cannot be opened gives an empty string, not an error, which is why the tests that
// look at the content first assert that it is not empty.
std::string fixture(const char* name) {
  std::ifstream f(std::string(SONVERA_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

TEST(Pdf, OutlineGivesChaptersAndWordsKnowTheirPage) {
  const std::string bytes = fixture("two-pages.pdf");
  ASSERT_FALSE(bytes.empty());
  // Uploads often arrive as generic binary; the signature decides.
  const auto doc = extract_document(bytes, "application/octet-stream", "upload.bin");
  EXPECT_EQ(doc.document_type, "pdf");
  EXPECT_EQ(doc.num_pages, 2);
  EXPECT_EQ(doc.pdf_title, "A Two Page Paper");
  EXPECT_EQ(doc.title, "A Two Page Paper");
  // The loop below indexes chapters 0 and 1, so a wrong count has to stop the test here.
  ASSERT_EQ(doc.chapters.size(), 2u);

  struct Want {
    const char* title;
    int page;
    const char* text;
    std::size_t sentences;
  };
  // The sentence counts depend on stops that end nothing: in the second text "3.5" and "Dr." are
  // passed over, which leaves three sentences, not five.
  const Want want[] = {
      {"Introduction", 1,
       "Reading aloud helps people follow long papers. This first page explains why, e.g. for "
       "commuters.",
       2},
      {"Methods", 2,
       "We measured 3.5 hours of narration. Dr. Smith checked it. The second page ends here.", 3},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& c = doc.chapters[i];
    EXPECT_EQ(c.title, want[i].title);
    EXPECT_EQ(c.text(), want[i].text);
    // Summed over the paragraphs, so the check does not depend on how the page was divided into
    // them.
    std::size_t sentences = 0;
    for (const auto& p : c.paragraphs) {
      sentences += p.sentences.size();
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) EXPECT_EQ(w.page, want[i].page) << w.text;
    }
    EXPECT_EQ(sentences, want[i].sentences) << c.title;
  }
}

TEST(Pdf, ASidewaysPageIsReadUpright) {
  // Its rows run up the page; read as they stand, each would come out a
  // column of letters. The upright stamp in its margin is no part of it.
  const std::string bytes = fixture("sideways.pdf");
  ASSERT_FALSE(bytes.empty());
  const auto doc = extract_document(bytes, "application/pdf", "sideways.pdf");
  std::string text;
  for (const auto* c : flatten_chapters(doc)) text += c->text();
  EXPECT_EQ(text,
            "Table 1. Speeds of the three readers. Reader Words per minute Alpha 150 Beta 170");
}

TEST(Pdf, TruncatedFileIsBroken) {
  const std::string bytes = fixture("two-pages.pdf");
  try {
    (void)extract_document(bytes.substr(0, 40), "application/pdf", "x.pdf");
    // Reached only when nothing was thrown; an exception of another type is not caught below and
    // fails the test through the framework.
    FAIL() << "accepted a truncated PDF";
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.kind(), ConvertError::Kind::Broken);
  }
}

}  // namespace
}  // namespace sonvera::convert
