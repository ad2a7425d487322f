// The rules around recognition that need no engine: page budgets, language
// models, the "is this page a scan" rule and what of a page is narrated.
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <memory>

#include "convert/readers/ocr/ocr_text.hpp"
#include "convert/readers/ocr/page_render.hpp"
#include "convert/readers/ocr/recognizer.hpp"
#include "convert/readers/ocr/scan_rule.hpp"
#include "pdf_builder.hpp"
#include "poppler_support.hpp"

namespace ocr = sonvera::convert::ocr;
using sonvera::testing::build_pdf;
using sonvera::testing::open_pdf;
using sonvera::testing::PdfImage;
using sonvera::testing::PdfPage;
using sonvera::testing::PdfText;
using sonvera::testing::scan_of;

namespace {

// ------------------------------------------------------------ page budget

struct PlanCase {
  const char* name;
  double w_pt, h_pt;
  bool drawn;
  double dpi;  // expected when drawn
};

TEST(PageRender, PlansWithinThePixelBudget) {
  const ocr::RenderLimits limits;
  const PlanCase cases[] = {
      {"letter", 612, 792, true, 300},
      {"a4", 595.3, 841.9, true, 300},
      {"legal", 612, 1008, true, 300},
      // A3 at 300 dpi is 17.4 Mpx: drawn a little coarser.
      {"a3", 841.9, 1190.6, true, 287.7},
      // 20,000 px square at 300 dpi: a poster drawn at 60 dpi.
      {"20000 px poster", 20000 * 72.0 / 300, 20000 * 72.0 / 300, true, 60},
      // The largest page a PDF may have without a user unit: 200 in square.
      {"200 in sheet", 14400, 14400, false, 0},
      // Within the budget at 63 dpi, but 250,000 px long: more than the
      // engine takes on one side (32,767 px).
      {"a strip too long to read", 72, 14400 * 20, false, 0},
      {"a long strip still read", 72, 14400, true, 163.8},
      {"no width", 0, 792, false, 0},
      {"negative", -612, 792, false, 0},
      {"not a number", std::nan(""), 792, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ocr::RenderPlan plan = ocr::plan_render(c.w_pt, c.h_pt, limits);
    EXPECT_EQ(plan.ok(), c.drawn) << plan.refusal;
    if (!c.drawn) {
      EXPECT_FALSE(plan.refusal.empty());
      continue;
    }
    EXPECT_NEAR(plan.dpi, c.dpi, 0.5);
    EXPECT_LE(static_cast<std::int64_t>(plan.width) * plan.height, limits.max_pixels);
    EXPECT_NEAR(plan.width, c.w_pt / 72 * plan.dpi, 1.0);
  }
}

TEST(PageRender, RefusalSaysThePageSize) {
  const auto plan = ocr::plan_render(14400, 7200);
  EXPECT_EQ(plan.refusal, "is too large to read as an image (200 × 100 in)");
}

TEST(PageRender, DrawsAHugePageWithinTheBudget) {
  PdfPage poster;
  poster.width = poster.height = 20000 * 72.0 / 300;
  poster.texts.push_back({200, 400, 200, "POSTER"});
  const std::string bytes = build_pdf({poster});
  auto pdf = open_pdf(bytes);
  ASSERT_TRUE(pdf);
  std::unique_ptr<poppler::page> page(pdf->create_page(0));
  ocr::RenderLimits limits;
  limits.max_pixels = 4'000'000;  // the same rule at a quarter of the memory
  limits.min_dpi = 10;
  const ocr::RenderedPage drawn = ocr::render_page(*page, limits);
  const auto w = ocr::pix_width(*drawn.image), h = ocr::pix_height(*drawn.image);
  EXPECT_LE(static_cast<std::int64_t>(w) * h, limits.max_pixels + w + h + 1);
  EXPECT_NEAR(drawn.dpi, 30, 0.5);
  // The big word is drawn: dark pixels somewhere on the page.
  int dark = 0;
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) dark += ocr::grey_at(*drawn.image, x, y) < 128;
  EXPECT_GT(dark, 100);
}

TEST(PageRender, RefusesAPageBeyondTheBudgetWithItsReason) {
  PdfPage sheet;
  sheet.width = sheet.height = 14400;
  const std::string bytes = build_pdf({sheet});
  auto pdf = open_pdf(bytes);
  std::unique_ptr<poppler::page> page(pdf->create_page(0));
  try {
    ocr::render_page(*page);
    FAIL() << "a 200-inch page was drawn";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "is too large to read as an image (200 × 200 in)");
  }
}

// -------------------------------------------------------- language models

TEST(Recognizer, LanguageNamesTheModel) {
  const std::pair<const char*, const char*> cases[] = {
      {"en", "eng"},        {"EN-us", "eng"},         {"de-AT", "deu"},
      {"fr", "fra"},        {"zh-TW", "chi_tra"},     {"zh", "chi_sim"},
      {"deu", "deu"},       {"chi_sim", "chi_sim"},   {"", ""},
      {"eng+deu", ""},      {"../../etc/passwd", ""}, {"e", ""},
      {"english", ""},      {"en_GB", "eng"},         {"x-klingon", ""},
      {"chi_sim/../x", ""},
  };
  for (const auto& [language, model] : cases)
    EXPECT_EQ(ocr::model_for_language(language), model) << language;
}

// ------------------------------------------------------- the scan rule

struct ScanCase {
  const char* name;
  ocr::PageEvidence evidence;
  bool scan;
};

TEST(ScanRule, DecidesFromTheEvidence) {
  const double c = ocr::kStrokeInkPerChar;
  const ScanCase cases[] = {
      {"blank page", {0, 0, 0}, false},
      {"empty layer over a page of type", {0, 0, 2000 * c}, true},
      {"empty layer over a title page", {0, 0, 400 * c}, true},
      {"empty layer, only a ruled frame", {0, 0, 40 * c}, false},
      {"text page", {2800, 0, 50 * c}, false},
      {"text page with a logo", {2500, 0, 900 * c}, false},
      {"text page with a diagram", {747, 0, 875 * c}, false},
      {"short text beside a large picture", {400, 0, 1500 * c}, false},
      {"page number over a scanned page", {2, 0, 2500 * c}, true},
      {"download notice over a scanned page", {90, 0, 2500 * c}, true},
      {"garbled layer over its own glyphs", {300, 0.8, 200 * c}, true},
      {"garbled layer, nothing drawn", {300, 0.8, 0}, false},
      {"a few odd characters in real text", {2500, 0.05, 100 * c}, false},
  };
  for (const auto& k : cases) EXPECT_EQ(ocr::is_scanned_page(k.evidence), k.scan) << k.name;
}

PdfPage page_of_text(int lines) {
  PdfPage page;
  for (int i = 0; i < lines; ++i)
    page.texts.push_back({72, 90.0 + i * 15, 11,
                          "Line " + std::to_string(i + 1) +
                              " of a page that people want to hear read aloud, word by word."});
  return page;
}

// A filled disc with a ring: a logo has much area and few edges.
PdfImage logo(double x, double y, double size) {
  const int n = 150;
  PdfImage im{x, y, size, size, n, n, std::vector<std::uint8_t>(n * n, 255)};
  for (int py = 0; py < n; ++py)
    for (int px = 0; px < n; ++px) {
      const double d = std::hypot(px - n / 2.0, py - n / 2.0);
      if (d < n * 0.3 || (d > n * 0.38 && d < n * 0.46)) im.grey[py * n + px] = 30;
    }
  return im;
}

ocr::PageEvidence evidence_of(const PdfPage& page) {
  const std::string bytes = build_pdf({page});
  auto pdf = open_pdf(bytes);
  std::unique_ptr<poppler::page> p(pdf->create_page(0));
  return sonvera::testing::layer_evidence(*p);
}

TEST(ScanRule, MeasuresRealPages) {
  const PdfPage text = page_of_text(40);
  // A short letter with its letterhead: few enough characters that the
  // page is drawn and the logo's ink weighed.
  PdfPage with_logo = page_of_text(8);
  with_logo.images.push_back(logo(430, 20, 110));
  PdfPage scan;
  scan.images.push_back(scan_of(text));
  PdfPage stamped = scan;
  stamped.texts.push_back({72, 780, 7, "Downloaded from the archive on 1 January 2027."});
  PdfPage title_scan;
  PdfPage title;
  title.texts.push_back({150, 300, 24, "A Paper Worth Hearing"});
  title.texts.push_back({200, 340, 12, "by the authors"});
  title_scan.images.push_back(scan_of(title));

  const std::pair<const char*, PdfPage> cases[] = {
      {"text page", text},
      {"text page with a logo", with_logo},
      {"blank page", PdfPage{}},
  };
  for (const auto& [name, page] : cases)
    EXPECT_FALSE(ocr::is_scanned_page(evidence_of(page))) << name;

  const std::pair<const char*, PdfPage> scans[] = {
      {"scanned page", scan},
      {"scanned page with a stamped notice", stamped},
      {"scanned title page", title_scan},
  };
  for (const auto& [name, page] : scans)
    EXPECT_TRUE(ocr::is_scanned_page(evidence_of(page))) << name;

  // What the measure sees: the layer's letters, and far more unread ink
  // on the scan than the logo adds; a long layer is not drawn at all.
  const auto e_text = evidence_of(text), e_logo = evidence_of(with_logo),
             e_scan = evidence_of(scan);
  EXPECT_GT(e_text.text_chars, ocr::kLayerAlwaysText);
  EXPECT_EQ(e_text.unread_ink, 0);
  EXPECT_LT(e_logo.text_chars, ocr::kLayerAlwaysText);
  EXPECT_GT(e_logo.unread_ink, 0);
  EXPECT_EQ(e_scan.text_chars, 0);
  EXPECT_GT(e_scan.unread_ink, 4 * e_logo.unread_ink);
}

TEST(ScanRule, CountsGarbledCharacters) {
  const auto measure = [](const std::string& layer) {
    PdfPage blank;
    const std::string bytes = build_pdf({blank});
    auto pdf = open_pdf(bytes);
    std::unique_ptr<poppler::page> p(pdf->create_page(0));
    return ocr::measure_page(*p, layer, {});
  };
  EXPECT_EQ(measure("Plain words, 12 of them.").garbled, 0);
  EXPECT_EQ(measure("Plain words, 12 of them.").text_chars, 18);
  // Replacement and private-use characters, a control, broken UTF-8.
  const auto g = measure("\xef\xbf\xbd\xef\xbf\xbd \xee\x80\x81\x01 ab \xff");
  EXPECT_NEAR(g.garbled, 5.0 / 7.0, 1e-9);
  EXPECT_EQ(g.text_chars, 2);
  EXPECT_EQ(measure("").garbled, 0);
  // Bytes that only look like long characters: past U+10FFFF and overlong
  // (each byte one broken character), a surrogate (one).
  EXPECT_NEAR(measure("\xf6\x9c\x9c\x9c a").garbled, 4.0 / 5.0, 1e-9);
  EXPECT_NEAR(measure("\xc0\xaf a").garbled, 2.0 / 3.0, 1e-9);
  EXPECT_EQ(measure("\xed\xa0\x80 a").garbled, 0.5);
}

// ------------------------------------------------- what is narrated

ocr::OcrLine line(int block, bool para, std::vector<std::pair<const char*, float>> words) {
  ocr::OcrLine l;
  l.block = block;
  l.paragraph_start = para;
  for (const auto& [text, conf] : words) l.words.push_back({text, {}, conf});
  return l;
}

std::vector<std::string> texts(const std::vector<ocr::OcrLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    std::string s;
    for (const auto& w : l.words) s += (s.empty() ? "" : " ") + w.text;
    out.push_back((l.paragraph_start ? "¶" : "") + s);
  }
  return out;
}

TEST(ReadableLines, DropsNoiseAndKeepsParagraphs) {
  ocr::OcrPage page;
  page.lines = {
      line(0, true, {{"A", 95}, {"heading", 93}}),
      line(
          1, true,
          {{"Real", 96}, {"words", 91}, {"~", 30}, {"here", 15}}),  // a stray mark, a doubtful word
      line(1, false, {{"|", 60}, {"—", 80}}),                       // a rule
      line(1, false, {{"and", 90}, {"—", 88}, {"more", 90}, {"&", 85}, {"so", 90}}),
      line(2, true, {{"iii", 10}, {"ll", 12}, {"Ww", 30}}),  // noise averaging 17
      line(2, false, {{"next", 92}, {"block", 90}}),         // inherits the dropped start
      line(3, true, {{".", 70}, {",", 70}}),                 // speckle only
      line(4, false, {{"own", 90}, {"start", 90}}),          // not the speckle's paragraph
      line(4, false, {{"Ünïcode", 88}, {"日本", 75}}),
  };
  EXPECT_EQ(texts(ocr::readable_lines(page)),
            (std::vector<std::string>{"¶A heading", "¶Real words", "and — more & so", "¶next block",
                                      "own start", "Ünïcode 日本"}));
}

TEST(ReadableLines, LimitsAreSettings) {
  ocr::OcrPage page;
  page.lines = {line(0, true, {{"sure", 90}, {"unsure", 30}})};
  EXPECT_EQ(texts(ocr::readable_lines(page, {0, 0})), std::vector<std::string>{"¶sure unsure"});
  EXPECT_EQ(texts(ocr::readable_lines(page, {50, 0})), std::vector<std::string>{"¶sure"});
  EXPECT_TRUE(ocr::readable_lines(page, {0, 70}).empty());
}

}  // namespace
