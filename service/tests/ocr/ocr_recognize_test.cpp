// Recognition of scanned pages drawn from a real manual (see
// fixtures/make_scanned_pdfs.sh), compared with the manual's own text layer.
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "convert/convert.hpp"
#include "convert/readers/ocr/ocr_text.hpp"
#include "convert/readers/ocr/page_pool.hpp"
#include "convert/readers/ocr/page_render.hpp"
#include "convert/readers/ocr/recognizer.hpp"
#include "convert/readers/ocr/scan_rule.hpp"
#include "convert/readers/ocr/scanned_pdf.hpp"
#include "ocr_support.hpp"
#include "pdf_builder.hpp"
#include "poppler_support.hpp"
#include "word_accuracy.hpp"

namespace ocr = sonvera::convert::ocr;
using sonvera::testing::open_pdf;
using sonvera::testing::word_accuracy;

namespace {

// Reads a fixture from the directory named in the environment, or from the current one. A file
// that cannot be opened gives an empty string, which the callers notice when the PDF does not
// open.
std::string scanned(const std::string& name) {
  const char* dir = std::getenv("SONVERA_SCANNED_DIR");
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text that the converter takes from a PDF with a text layer. Scans are measured against it,
// so no expected text is written down here.
std::string reference(const std::string& name) {
  return sonvera::testing::document_text(
      sonvera::convert::extract_document(scanned(name), "application/pdf", name));
}

// One scan as read: the pages as the engine returned them, and the text of their readable lines
// with a line break after each page.
struct Read {
  std::string text;
  std::vector<ocr::OcrPage> pages;
};

// Draws and recognises the pages one after another on the caller's engine, without the converter's
// layout rules.
Read read_scan(const std::string& name, ocr::Recognizer& rec) {
  const std::string bytes = scanned(name);
  auto pdf = open_pdf(bytes);
  if (!pdf) {
    // Records a failure but cannot stop the calling test, which gets an empty result. Callers
    // therefore assert the number of pages before they index them.
    ADD_FAILURE() << name << " is missing";
    return {};
  }
  Read out;
  for (int i = 0; i < pdf->pages(); ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    const ocr::RenderedPage drawn = ocr::render_page(*page);
    // The resolution goes along with the picture because the renderer chooses it; type sizes in
    // points depend on it.
    out.pages.push_back(rec.recognize(*drawn.image, drawn.dpi));
    out.text += sonvera::testing::lines_text(ocr::readable_lines(out.pages.back())) + "\n";
  }
  return out;
}

// Shares one English engine among the tests of this suite. It is made before the first of them and
// released after the last, so a test must leave it usable for the next.
class Scanned : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rec_ = std::make_unique<ocr::Recognizer>("en"); }
  static void TearDownTestSuite() { rec_.reset(); }
  static std::unique_ptr<ocr::Recognizer> rec_;
};
std::unique_ptr<ocr::Recognizer> Scanned::rec_;

// Both scans show the same page as first.pdf, so one reference serves for the turned and the
// skewed version.
TEST_F(Scanned, TurnedAndSkewedPagesAreStraightened) {
  const std::string want = reference("first.pdf");
  const Read turned = read_scan("rotated-90.pdf", *rec_);
  ASSERT_EQ(turned.pages.size(), 1u);
  // Drawn a quarter turn clockwise, read after three more.
  EXPECT_EQ(turned.pages[0].turned_deg, 270);
  EXPECT_FALSE(turned.pages[0].cut_short);
  EXPECT_GE(word_accuracy(want, turned.text), 0.95);

  const Read skewed = read_scan("skewed-2.pdf", *rec_);
  ASSERT_EQ(skewed.pages.size(), 1u);
  EXPECT_EQ(skewed.pages[0].turned_deg, 0);
  // Compares the size of the angle, between 1.7 and 2.3 degrees, and leaves its direction open.
  EXPECT_NEAR(std::fabs(skewed.pages[0].deskew_deg), 2.0, 0.3);
  EXPECT_GE(word_accuracy(want, skewed.text), 0.95);
}

// Uses the turned scan on purpose: boxes have to be given for the page after it was set upright,
// not as it was drawn.
TEST_F(Scanned, LinesComeWithTheirBoxesAndSizes) {
  const Read got = read_scan("rotated-90.pdf", *rec_);
  ASSERT_FALSE(got.pages.empty());
  const ocr::OcrPage& page = got.pages[0];
  // The upright page is portrait again, as drawn from the manual.
  EXPECT_GT(page.height, page.width);
  ASSERT_GT(page.lines.size(), 5u);
  // Below any real position, so a first line at the very top of the page still passes.
  int previous_top = -1;
  for (const auto& line : page.lines) {
    EXPECT_GT(line.font_pt, 5);
    EXPECT_LT(line.font_pt, 40);
    for (const auto& w : line.words) {
      // Words may stick out of their line's box by two units on either side, but no more.
      EXPECT_GE(w.box.left, line.box.left - 2);
      EXPECT_LE(w.box.right, line.box.right + 2);
    }
    // One column: lines go down the page.
    EXPECT_GT(line.box.top, previous_top);
    previous_top = line.box.top;
  }
}

// Checks the decision alone, without recognising anything: page one has a text layer and is left
// to the normal reader, page two is a scan.
TEST_F(Scanned, MixedDocumentKeepsItsTextPage) {
  const std::string bytes = scanned("mixed.pdf");
  auto pdf = open_pdf(bytes);
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->pages(), 2);
  std::vector<bool> scans;
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    scans.push_back(ocr::is_scanned_page(sonvera::testing::layer_evidence(*page)));
  }
  EXPECT_EQ(scans, (std::vector<bool>{false, true}));
}

// An unknown tag, a private one and one that looks like a path all end at the English model, and
// no exception reaches the caller.
TEST(Recognizer, MissingLanguageModelFallsBackToEnglish) {
  for (const char* language : {"tlh", "x-none", "../eng"}) {
    ocr::Recognizer rec(language);
    EXPECT_EQ(rec.model(), "eng") << language;
  }
}

TEST_F(Scanned, CancelledPageStopsEarly) {
  const std::string bytes = scanned("first.pdf");
  auto pdf = open_pdf(bytes);
  ASSERT_TRUE(pdf);
  std::unique_ptr<poppler::page> page(pdf->create_page(0));
  const ocr::RenderedPage drawn = ocr::render_page(*page);
  int asked = 0;
  ocr::RecognizeOptions options;
  // True from the first question on, while asked still records that the engine put the question at
  // all.
  options.cancelled = [&] { return ++asked > 0; };
  const ocr::OcrPage cut = rec_->recognize(*drawn.image, drawn.dpi, options);
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(cut.cut_short);
  std::size_t words = 0;
  for (const auto& l : cut.lines) words += l.words.size();
  // A few words may be read before the engine first asks, so the test sets a small bound and does
  // not demand an empty page.
  EXPECT_LT(words, 20u);
}

// Each thread has its own engine and its own open document; the threads share only the bytes,
// which none of them changes.
TEST(Recognizer, OneEnginePerThreadReadsTheSame) {
  const std::string bytes = scanned("skewed-2.pdf");
  std::string texts[2];
  std::thread workers[2];
  for (int t = 0; t < 2; ++t) {
    // The index is captured by value because the loop changes t while the thread is running. Each
    // thread writes to its own slot of texts, so no lock is needed.
    workers[t] = std::thread([&, t] {
      ocr::Recognizer rec("en");
      auto pdf = open_pdf(bytes);
      std::unique_ptr<poppler::page> page(pdf->create_page(0));
      const ocr::RenderedPage drawn = ocr::render_page(*page);
      texts[t] =
          sonvera::testing::lines_text(ocr::readable_lines(rec.recognize(*drawn.image, drawn.dpi)));
    });
  }
  // The texts may be compared only after both threads have ended.
  for (auto& w : workers) w.join();
  EXPECT_FALSE(texts[0].empty());
  EXPECT_EQ(texts[0], texts[1]);
}

// Reads the same scan on one engine and through the shared page threads, and expects identical
// text.
TEST_F(Scanned, PagesReadOnTheSharedThreadsMatchOneEngine) {
  ocr::set_page_threads(2);
  const std::string bytes = scanned("clean-300.pdf");
  const Read alone = read_scan("clean-300.pdf", *rec_);
  ASSERT_EQ(alone.pages.size(), 2u);
  ocr::ScannedPages pages(bytes, "en");
  pages.add(0);
  pages.add(1);
  // Taken in any order, each page is its own.
  const ocr::PageResult second = pages.take(1);
  const ocr::PageResult first = pages.take(0);
  EXPECT_TRUE(first.refusal.empty()) << first.refusal;
  // Put together the way read_scan does it, with a line break after each page, so that the two
  // strings can be compared directly.
  EXPECT_EQ(sonvera::testing::lines_text(ocr::readable_lines(first.page)) + "\n" +
                sonvera::testing::lines_text(ocr::readable_lines(second.page)) + "\n",
            alone.text);
  // Asking for a page that was not added returns a refusal at once; waiting for it would block for
  // ever.
  EXPECT_EQ(pages.take(5).refusal, "the page was not queued");
}

TEST(ScannedPages, RefusedPageSaysWhy) {
  sonvera::testing::PdfPage sheet;
  // 14400 points at 72 to the inch make 200 inches, the size named in the refusal.
  sheet.width = sheet.height = 14400;
  ocr::ScannedPages pages(sonvera::testing::build_pdf({sheet, {}}), "en");
  pages.add(0);
  pages.add(1);
  EXPECT_EQ(pages.take(0).refusal, "is too large to read as an image (200 × 200 in)");
  // A blank page is not a refusal: it comes back without a reason and without lines, even after a
  // page that was refused.
  const ocr::PageResult blank = pages.take(1);
  EXPECT_TRUE(blank.refusal.empty());
  EXPECT_TRUE(blank.page.lines.empty());
}

TEST(ScannedPages, LeftBeforeTheEndDropsTheRest) {
  const std::string bytes = scanned("clean-300.pdf");
  {
    // Leaves the block with both pages queued and none taken, so the destructor has to deal with
    // work that may be waiting or under way.
    ocr::ScannedPages pages(bytes, "en");
    for (int i = 0; i < 2; ++i) pages.add(i);
  }
  // The shared threads carry on with other documents.
  ocr::ScannedPages again(bytes, "en");
  again.add(0);
  EXPECT_FALSE(again.take(0).page.lines.empty());
}

// Four lines make two paragraphs: a heading of 20 pt, and three lines of 9, 8 and 9 pt whose
// median is 9.
TEST(RecognisedLines, AreInPointsWithTheirParagraphsTypeSize) {
  std::vector<ocr::OcrLine> lines(4);
  const int sizes[] = {20, 9, 8, 9};
  for (int i = 0; i < 4; ++i) {
    lines[i].paragraph_start = i < 2;
    lines[i].font_pt = sizes[i];
    lines[i].box = {300, 300 + 50 * i, 1500, 340 + 50 * i};
    lines[i].words.push_back({"w" + std::to_string(i), {300, 300 + 50 * i, 600, 340 + 50 * i}, 90});
  }
  const auto got = sonvera::convert::detail::recognised_lines(lines, 300, 7);
  ASSERT_EQ(got.size(), 4u);
  // 300 px at 300 dpi is an inch: 72 pt.
  EXPECT_DOUBLE_EQ(got[1].top, 350 * 72.0 / 300);
  EXPECT_DOUBLE_EQ(got[1].left, 72);
  EXPECT_DOUBLE_EQ(got[1].words[0].w, 72);
  EXPECT_EQ(got[3].page, 7);
  // The heading keeps its size; the paragraph's lines share their median.
  EXPECT_EQ(got[0].font_size, 20);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(got[i].font_size, 9) << i;
    EXPECT_EQ(got[i].words[0].font_size, 9) << i;
  }
}

// Goes through the order the PDF reader uses: consider for each page, then fill, and the reason
// only if nothing was read.
TEST_F(Scanned, PdfReaderSideQueuesScansAndSaysWhyNothingWasRead) {
  namespace detail = sonvera::convert::detail;
  const std::string bytes = scanned("mixed.pdf");
  auto pdf = open_pdf(bytes);
  ASSERT_TRUE(pdf);
  detail::ScannedPdfPages scans(bytes);
  // The text page as the reader saw it: one line standing for its layer.
  std::vector<std::vector<detail::PdfLine>> pages(2);
  // Each text box goes in as a line of one word, so that the first page is seen to have text
  // already.
  for (const auto& b : std::unique_ptr<poppler::page>(pdf->create_page(0))->text_list()) {
    const auto u = b.text().to_utf8();
    detail::PdfLine l;
    l.words.push_back({std::string(u.begin(), u.end()), b.bbox().x(), b.bbox().y(),
                       b.bbox().width(), b.bbox().height(), 9, true, false, false});
    pages[0].push_back(l);
  }
  // A copy to compare with after fill, which must add nothing to a page that has its own text.
  const auto text_page = pages[0];
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    scans.consider(*page, i, pages[i]);
  }
  // The result counts the pages that were filled from recognition: here the scan alone.
  EXPECT_EQ(scans.fill(pages), 1);
  EXPECT_EQ(pages[0].size(), text_page.size());
  std::string recognised;
  for (const auto& l : pages[1]) {
    // Lines carry page numbers that start at 1, so the page at index 1 says 2.
    EXPECT_EQ(l.page, 2);
    recognised += l.text() + "\n";
  }
  EXPECT_GE(word_accuracy(reference("second.pdf"), recognised), 0.9);

  // A poster of 83 inches square covered by a picture: seen as a scan, too
  // large to draw at a readable resolution within the budget.
  sonvera::testing::PdfPage poster;
  // 6000 points divided by 72 is 83.3, reported as 83 inches.
  poster.width = poster.height = 6000;
  sonvera::testing::PdfImage picture{0, 0, 6000, 6000, 64, 64, std::vector<std::uint8_t>(64 * 64)};
  // Draws diagonal stripes: a pixel is black where row plus column is a multiple of 4, so columns
  // 0, 4 and 8 in row 0 and columns 3 and 7 in row 1. An even picture would have no marks on it.
  for (int i = 0; i < 64 * 64; ++i) picture.grey[i] = (i / 64 + i % 64) % 4 == 0 ? 0 : 255;
  poster.images.push_back(picture);
  const std::string huge = sonvera::testing::build_pdf({poster});
  detail::ScannedPdfPages refused(huge);
  auto doc = open_pdf(huge);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  std::vector<std::vector<detail::PdfLine>> none(1);
  refused.consider(*page, 0, none[0]);
  EXPECT_EQ(refused.fill(none), 0);
  EXPECT_EQ(refused.nothing_read_reason(),
            "No readable text was found in this document: page 1 is too large to read as an image "
            "(83 × 83 in).");
  // No page was considered here, so there is no refusal to name and the sentence stands alone.
  detail::ScannedPdfPages blank(sonvera::testing::build_pdf({{}}));
  EXPECT_EQ(blank.nothing_read_reason(), "No readable text was found in this document.");
}

// ------------------------------------------------ through the PDF reader

std::string read_document(const std::string& name) {
  return sonvera::testing::document_text(
      sonvera::convert::extract_document(scanned(name), "application/pdf", name));
}

// Compares whole documents from the public entry point, so a loss in layout, paragraph or column
// handling counts as much as a misread word.
TEST(PdfReader, ReadsScansThroughTheRulesOfTextPages) {
  struct Case {
    const char* scan;
    const char* source;
    double min_accuracy;
  };
  // Below the benchmark's figures (0.99 clean, 0.98 noisy), so that only a
  // real loss of words or of their order fails.
  const Case cases[] = {
      {"clean-300.pdf", "source.pdf", 0.95},
      {"noisy-200.pdf", "source.pdf", 0.90},
      {"rotated-90.pdf", "first.pdf", 0.95},
      {"two-columns.pdf", "first.pdf", 0.95},
      // A text page, then a scanned one: both read, in page order.
      {"mixed.pdf", "source.pdf", 0.95},
  };
  for (const auto& c : cases) {
    const std::string got = read_document(c.scan);
    EXPECT_GE(word_accuracy(read_document(c.source), got), c.min_accuracy) << c.scan << "\n" << got;
  }
}

// The listings a document announces ("Code listing, 18 lines."), by their
// line counts.
std::vector<int> listings(const std::string& text) {
  std::vector<int> out;
  // Compiled once and kept, since building a regex is slow. The group holds the digits that stoi
  // converts.
  static const std::regex announced(R"(Code listing, (\d+) lines\.)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), announced);
       it != std::sregex_iterator(); ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

TEST(PdfReader, AnnouncesAScannedListingAsItsTextLayerIs) {
  const std::string want = read_document("code/source.pdf");
  // The source must announce exactly one listing, because its count is indexed and compared below.
  ASSERT_EQ(listings(want).size(), 1u) << want;
  for (const char* scan : {"code/clean-300.pdf", "code/noisy-200.pdf"}) {
    SCOPED_TRACE(scan);
    const std::string got = read_document(scan);
    const auto found = listings(got);
    ASSERT_EQ(found.size(), 1u) << got;
    // A line the engine misses or splits may change the count by one.
    EXPECT_NEAR(found[0], listings(want)[0], 1) << got;
    // The listing's own words are not spelled out; the prose around is read.
    EXPECT_EQ(got.find("next_in"), std::string::npos) << got;
    EXPECT_GE(word_accuracy(want, got), 0.9) << got;
  }
}

// Typewriter letters have a fixed width, as code usually does. That alone must not turn a page of
// prose into a listing whose words are left out.
TEST(PdfReader, ReadsATypewrittenPageAsProse) {
  const std::string got = read_document("typewritten.pdf");
  EXPECT_TRUE(listings(got).empty()) << got;
  EXPECT_GE(word_accuracy(read_document("first.pdf"), got), 0.95) << got;
}

// The pages the document's words come from, in reading order.
std::vector<int> pages_of(const sonvera::convert::Document& doc) {
  // Adds a page when it differs from the one before, not when it is new. Words on pages 1, 1, 2, 1
  // give 1, 2, 1, so text out of order shows up.
  std::vector<int> pages;
  for (const auto* c : sonvera::convert::flatten_chapters(doc))
    for (const auto& p : c->paragraphs)
      for (const auto& s : p.sentences)
        for (const auto& w : s.words)
          if (pages.empty() || pages.back() != w.page) pages.push_back(w.page);
  return pages;
}

// A long scan hands out its opening pages while the rest is recognised;
// what it reads in the end is what it reads without being asked.
TEST(PdfReader, ALongScanOffersItsOpeningAndEndsAsAlways) {
  namespace convert = sonvera::convert;
  struct Case {
    const char* name;
    bool opens;
    bool compared;  // read a second time unasked
  } cases[] = {
      {"twice.pdf", true, true},
      {"whole.pdf", false, true},
      // Two pages: read whole before an opening would be of use.
      {"clean-300.pdf", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = scanned(c.name);
    std::vector<convert::Document> openings;
    convert::Opening opening;
    // Copies each opening, because the document passed to the handler need not outlive the call.
    opening.handler = [&](const convert::Document& d) { openings.push_back(d); };
    const convert::Document asked =
        convert::extract_document(bytes, "application/pdf", c.name, {}, opening);
    // The handler is called once for a document that offers an opening, and not at all otherwise.
    ASSERT_EQ(openings.size(), c.opens ? 1u : 0u);
    if (!c.compared) continue;
    const convert::Document plain = convert::extract_document(bytes, "application/pdf", c.name);
    // Asking for an opening must not change the final text.
    EXPECT_EQ(sonvera::testing::document_text(asked), sonvera::testing::document_text(plain));
    if (!c.opens) continue;
    // Three pages of four, in order, read by the same rules.
    EXPECT_EQ(pages_of(openings[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(openings[0].title, plain.title);
    // Points into openings[0], which therefore has to stay in place while the pointer is used.
    const auto first = convert::flatten_chapters(openings[0]).front();
    const auto first_whole = convert::flatten_chapters(plain).front();
    EXPECT_EQ(first->title, first_whole->title);
    ASSERT_FALSE(first->paragraphs.empty());
    // The same number of words in the first sentence shows that the opening does not cut it short.
    EXPECT_EQ(first->paragraphs[0].sentences[0].words.size(),
              first_whole->paragraphs[0].sentences[0].words.size());
  }
}

TEST(PdfReader, MixedDocumentKeepsPageNumbersInOrder) {
  const auto doc =
      sonvera::convert::extract_document(scanned("mixed.pdf"), "application/pdf", "mixed.pdf");
  EXPECT_EQ(doc.num_pages, 2);
  // Each page appears once and in order, although one comes from a text layer and the other from
  // recognition.
  EXPECT_EQ(pages_of(doc), (std::vector<int>{1, 2}));
}

TEST(PdfReader, ScanWithNothingToReadSaysSo) {
  // A page of specks and smudges, drawn as an image: marks enough to be
  // taken for a scan, no words in them.
  sonvera::testing::PdfImage dirt{
      0, 0, 612, 792, 612, 792, std::vector<std::uint8_t>(612 * 792, 235)};
  // A fixed seed draws the same specks on every run; the unsigned arithmetic simply wraps around.
  std::uint32_t seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // x stays below 610 in a row of 612, so the second pixel of a speck is still in the same row.
    // y comes from higher bits of the seed, so that it does not move in step with x.
    const int x = static_cast<int>(seed % 610), y = static_cast<int>((seed >> 12) % 790);
    dirt.grey[y * 612 + x] = dirt.grey[y * 612 + x + 1] = 20;
  }
  sonvera::testing::PdfPage page;
  page.images.push_back(dirt);
  const std::string pdf = sonvera::testing::build_pdf({page, page});
  auto doc = open_pdf(pdf);
  // Checked first, because the error below would mean little if the page had not been taken for a
  // scan.
  ASSERT_TRUE(ocr::is_scanned_page(
      sonvera::testing::layer_evidence(*std::unique_ptr<poppler::page>(doc->create_page(0)))));
  try {
    sonvera::convert::extract_document(pdf, "application/pdf", "dirt.pdf");
    FAIL() << "a page of specks was read as text";
  } catch (const sonvera::convert::ConvertError& e) {
    EXPECT_EQ(e.kind(), sonvera::convert::ConvertError::Kind::Empty);
    // The pages were drawn and searched, not refused, so no page is named, unlike with the
    // oversized poster.
    EXPECT_STREQ(e.what(), "No readable text was found in this document.");
  }
}

}  // namespace
