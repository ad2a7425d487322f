// Documents built to hurt the readers: broken text encodings, references
// that expand far past their size, parts listed many times, files far over
// the word budget. Each must end as a readable document or a refusal with a
// reason, never as a crash or a document the service cannot write out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "readers/zip_builder.hpp"
#include "util/text.hpp"

namespace sonvera::convert {
namespace {

using test_zip::Entries;
using test_zip::make_zip;

const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string docx_with_body(const std::string& doctype, const std::string& paragraphs) {
  return make_zip(
      {{"word/document.xml", "<?xml version=\"1.0\"?>" + doctype + "<w:document xmlns:w=\"" +
                                 kWordNs + "\"><w:body>" + paragraphs + "</w:body></w:document>"}});
}

std::string docx_paragraph(const std::string& text) {
  return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// Every text of the document that reaches the details record or the store.
std::vector<std::string> all_texts(const Document& doc) {
  std::vector<std::string> out{doc.title, doc.pdf_title, doc.language};
  for (const Chapter* c : flatten_chapters(doc)) {
    out.push_back(c->title);
    for (const auto& p : c->paragraphs)
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) out.push_back(w.text);
  }
  return out;
}

// The details record as the job writes it, with a timing for every word.
std::string details_text(const Chapter& chapter) {
  Narration n;
  std::int64_t t = 0;
  for (const auto& p : chapter.paragraphs)
    for (const auto& s : p.sentences)
      for (std::size_t i = 0; i < s.words.size(); ++i, t += 100) n.words.push_back({t, t + 100});
  n.word_count = n.words.size();
  n.duration_ms = t;
  return chapter_details_json(chapter, n, {"c1", 0}).dump();
}

// A long run of marks between two words: each mark rides along with the
// word before it, and the run is one sentence.
TEST(HostileDocuments, ALongRunOfMarksStaysOneSentence) {
  std::string text = "Start ";
  for (int i = 0; i < 80000; ++i) text += "- ";
  text += "end.";
  const auto sentences = split_sentences(text);
  ASSERT_EQ(sentences.size(), 1u);
  ASSERT_EQ(sentences[0].words.size(), 2u);
  EXPECT_EQ(sentences[0].words[0].text.size(), text.size() - 5);
  EXPECT_EQ(sentences[0].words[1].text, "end.");
  EXPECT_EQ(extract_document(text, "text/plain", "dashes.txt").word_count(), 2u);
}

// Ampersands that start no reference, a million and more of them: the part
// is read (and found to hold no text) without a search from each of them.
TEST(HostileDocuments, AmpersandsWithoutReferencesAreNoText) {
  try {
    (void)extract_document(docx_with_body("", docx_paragraph(std::string(1600000, '&'))), "",
                           "amp.docx");
    ADD_FAILURE() << "a document of ampersands was read as text";
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.kind(), ConvertError::Kind::Empty) << e.what();
  }
}

TEST(HostileDocuments, TextThatIsNotUtf8IsRepairedWhereItEntersTheDocument) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
  };
  const Case cases[] = {
      {"rtf code point past U+10FFFF",
       "{\\rtf1\\ansi Big \\u1114112? sign and \\u-70000? too.\\par}", "application/rtf"},
      {"text with a lone surrogate", "A lone \xED\xA0\x80 surrogate here.", "text/plain"},
      {"html with an overlong sequence",
       "<html><head><meta charset=\"utf-8\"><title>T\xE0\x80\xAF</title></head><body><p>Over "
       "\xE0\x80\xAF long and \xF4\x90\x80\x80 high.</p></body></html>",
       "text/html"},
      {"docx with a stray byte",
       docx_with_body("", docx_paragraph("Stray \xAB byte.") + docx_paragraph("Fine \xC3\xA9.")),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Document doc = extract_document(c.bytes, c.type, "hostile");
    for (const auto& text : all_texts(doc)) EXPECT_TRUE(util::is_utf8(text)) << text;
    for (const Chapter* chapter : flatten_chapters(doc))
      EXPECT_NO_THROW((void)details_text(*chapter));
  }
}

TEST(HostileDocuments, RepairedTextKeepsItsGoodCharacters) {
  const Document doc =
      extract_document("{\\rtf1\\ansi Caf\\'e9 \\u8364? \\u1114112? end.\\par}", "", "a.rtf");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Caf\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD end.");
}

TEST(HostileDocuments, AnEntityExpandedPastTheBudgetStopsReadingWithTheReason) {
  const std::string value(200, 'x');
  const std::string doctype = "<!DOCTYPE d [<!ENTITY big \"" + value.substr(0, 190) + " word\">]>";
  std::string refs;
  for (int i = 0; i < 2000; ++i) refs += "&big;";
  ReadLimits limits;
  limits.max_words = 1000;
  try {
    (void)extract_document(docx_with_body(doctype, docx_paragraph(refs)), "", "big.docx", limits);
    ADD_FAILURE() << "4000 expanded words were read under a budget of 1000";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the limit of 1000 words"), std::string::npos)
        << e.what();
  }
}

TEST(HostileDocuments, EntityExpansionIsBoundedInBytesToo) {
  // Expansions of no words at all: only their bytes can stop them.
  const std::string doctype = "<!DOCTYPE d [<!ENTITY gap \"" + std::string(1000, ' ') + "\">]>";
  std::string refs;
  for (int i = 0; i < 5000; ++i) refs += "&gap;";
  ReadLimits limits;
  limits.max_part_bytes = 1 << 20;
  try {
    (void)extract_document(docx_with_body(doctype, docx_paragraph(refs + "end")), "", "gap.docx",
                           limits);
    ADD_FAILURE() << "5 MB of expansions were read under a part budget of 1 MB";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than 1 MB"), std::string::npos) << e.what();
  }
}

// A page parses into twenty to forty times its size: it may be no larger
// than a package's part.
TEST(HostileDocuments, APageLargerThanAPartIsRefused) {
  ReadLimits limits;
  limits.max_part_bytes = 1 << 20;
  std::string page = "<html><body>";
  while (page.size() <= limits.max_part_bytes) page += "<p>Words.</p>";
  try {
    (void)extract_document(page + "</body></html>", "text/html", "big.html", limits);
    ADD_FAILURE() << "a page over the part size was read";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than 1 MB"), std::string::npos) << e.what();
  }
  page.resize(limits.max_part_bytes - 100);
  EXPECT_NO_THROW((void)extract_document(page + "</body></html>", "text/html", "a.html", limits));
}

TEST(HostileDocuments, ASlideListedManyTimesIsReadOnce) {
  std::string ids, rels;
  for (int i = 0; i < 50; ++i) {
    ids +=
        "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Target=\"slides/slide1.xml\"/>";
  }
  const Entries entries = {
      {"ppt/presentation.xml",
       "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<p:sldIdLst>" +
           ids + "</p:sldIdLst></p:presentation>"},
      {"ppt/_rels/presentation.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           rels + "</Relationships>"},
      {"ppt/slides/slide1.xml",
       "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
       "<p:sp><p:txBody><a:p><a:r><a:t>Once only.</a:t></a:r></a:p></p:txBody></p:sp>"
       "</p:spTree></p:cSld></p:sld>"},
  };
  const Document doc = extract_document(make_zip(entries), "", "deck.pptx");
  EXPECT_EQ(doc.word_count(), 2u);
  EXPECT_EQ(doc.chapters.size(), 1u);
}

// Each kind, far over a small budget: reading stops there with the reason,
// whatever the shape of the text.
TEST(HostileDocuments, EveryReaderStopsAtTheWordBudget) {
  std::string words, para_html, rtf;
  for (int i = 0; i < 3000; ++i) words += "word ";
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "line\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
  };
  const Case cases[] = {
      {"text in one paragraph", words, "text/plain"},
      {"text one word a line", lines, "text/plain"},
      {"html", "<html><body><p>" + words + "</p></body></html>", "text/html"},
      {"rtf", "{\\rtf1\\ansi " + words + "\\par}", "application/rtf"},
      {"docx", docx_with_body("", docx_paragraph(words)), ""},
  };
  ReadLimits limits;
  limits.max_words = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)extract_document(c.bytes, c.type, "long", limits);
      ADD_FAILURE() << "3000 words were read under a budget of 1000";
    } catch (const ConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("more than the limit of 1000 words"), std::string::npos)
          << e.what();
    }
  }
  // At the budget exactly, all is read.
  std::string exact;
  for (int i = 0; i < 1000; ++i) exact += "word ";
  EXPECT_EQ(extract_document(exact, "text/plain", "exact", limits).word_count(), 1000u);
}

}  // namespace
}  // namespace sonvera::convert
