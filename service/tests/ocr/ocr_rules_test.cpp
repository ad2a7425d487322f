// The rules around recognition that need no engine: page budgets, language
// models, the "is this page a scan" rule and what of a page is narrated.
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/readers/ocr/fixed_pitch.hpp"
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

// The resolution falls from 300 dpi only where the page's size forces it. Letter stays at 300,
// which is 2550 × 3300 px. A3 at 287.7 dpi comes to about 3364 × 4757 px, or 16 Mpx. The one-inch
// strip of 200 inches is held back by its length instead, since 163.8 dpi × 200 in is 32,760 px.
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
    // Points are 1/72 inch, so letter at 300 dpi should be 612 / 72 × 300 = 2550 px wide; one
    // pixel of slack allows for rounding to whole pixels.
    EXPECT_NEAR(plan.width, c.w_pt / 72 * plan.dpi, 1.0);
  }
}

TEST(PageRender, RefusalSaysThePageSize) {
  const auto plan = ocr::plan_render(14400, 7200);
  EXPECT_EQ(plan.refusal, "is too large to read as an image (200 × 100 in)");
}

// The poster is 4800 points, or 66.7 inches, on a side. Four million pixels allow 2000 px a side,
// and 2000 / 66.7 gives the 30 dpi expected below. The minimum of 10 dpi lies well under that, so
// the page is not refused as too coarse.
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
  // The drawn sides may each be a pixel longer than planned, and (w + 1)(h + 1) exceeds w × h by w
  // + h + 1, which is the slack given here.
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
  // EN-us shows that case does not matter, and a region may follow a hyphen or an underscore; it
  // changes the model for zh-TW but not for en_GB. A model's own name passes through. The other
  // rows give an empty string, so a caller has to expect one.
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

// Neither ink nor letters decide alone. With an empty layer, ink for 400 characters makes a scan
// and ink for 40 does not. With 747 real letters, ink for 875 is taken as a picture, while 90
// letters over ink for 2500 are taken as a notice on a scan. A garbled share of 0.8 makes a scan
// only where something is drawn.
TEST(ScanRule, DecidesFromTheEvidence) {
  // Ink is written as a multiple of the ink of one character, so 400 * c reads as 400 characters'
  // worth and the rows keep their meaning if the constant changes.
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

// Baselines start 90 points down and step by 15, so 40 lines end at 90 + 39 × 15 = 675. From the
// 48th line on, the baseline would lie below a 792-point page.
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
      // With n = 150 the disc has a radius of 45 px and the ring runs from 57 to 69 px, which
      // leaves a white band between them and a margin inside the 75 px half-width.
      if (d < n * 0.3 || (d > n * 0.38 && d < n * 0.46)) im.grey[py * n + px] = 30;
    }
  return im;
}

// Measures a page built in memory. The bytes are a named local declared before the document, so
// they are destroyed after the page and the document that were made from them.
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
  // The 40-line page is built with 2,071 letters and digits and the 8-line letter with 408, which
  // places them on opposite sides of kLayerAlwaysText.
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
  // Spaces and punctuation are left out: 5 + 5 + 2 + 2 + 4 = 18 letters and digits.
  EXPECT_EQ(measure("Plain words, 12 of them.").text_chars, 18);
  // Replacement and private-use characters, a control, broken UTF-8.
  const auto g = measure("\xef\xbf\xbd\xef\xbf\xbd \xee\x80\x81\x01 ab \xff");
  // Seven characters remain without the spaces: two U+FFFD, U+E001, the control, a, b and the
  // stray byte. Five of them are garbled, and only a and b count as text.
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

// Doubtful words go singly and weak lines go whole. A dash or an ampersand stays when words
// surround it, but a line of marks alone goes. A paragraph start on a dropped line moves to the
// next line only within the same block: block 2 hands it on, while block 3 does not give it to
// block 4.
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

// The first setting is the lowest confidence for a word, the second the lowest average for a line.
// The average here is (90 + 30) / 2 = 60, so a line limit of 70 removes the whole line although
// one word is sure.
TEST(ReadableLines, LimitsAreSettings) {
  ocr::OcrPage page;
  page.lines = {line(0, true, {{"sure", 90}, {"unsure", 30}})};
  EXPECT_EQ(texts(ocr::readable_lines(page, {0, 0})), std::vector<std::string>{"¶sure unsure"});
  EXPECT_EQ(texts(ocr::readable_lines(page, {50, 0})), std::vector<std::string>{"¶sure"});
  EXPECT_TRUE(ocr::readable_lines(page, {0, 70}).empty());
}

TEST(ReadableLines, KeepTheMarksOfCode) {
  ocr::OcrPage page;
  page.lines = {
      line(0, true, {{"if", 90}, {"(x)", 90}, {"{", 90}}), line(0, false, {{"}", 90}}),
      line(0, false, {{"}", 90}}), line(1, true, {{"-", 90}, {"-", 90}}),  // a rule under prose
  };
  // The last line stays unmarked, so its two hyphens are dropped as marks without words. The lone
  // braces survive only because their lines are flagged as fixed pitch.
  for (int i = 0; i < 3; ++i) page.lines[i].fixed_pitch = true;
  EXPECT_EQ(texts(ocr::readable_lines(page)), (std::vector<std::string>{"¶if (x) {", "}", "}"}));
  // Still no narration of what the engine was unsure of.
  page.lines[1].words[0].confidence = 10;
  EXPECT_EQ(texts(ocr::readable_lines(page)), (std::vector<std::string>{"¶if (x) {", "}"}));
}

// ------------------------------------------------------------ fixed pitch

// A line as a typewriter sets it: every character in a cell of `pitch`
// pixels, spaces included.
ocr::OcrLine typed(std::string_view text, int top, int left = 300, int pitch = 25) {
  ocr::OcrLine l;
  l.box = {left, top, left + static_cast<int>(text.size()) * pitch, top + 30};
  std::size_t start = 0;
  while (start < text.size()) {
    // For the last word find returns npos, and min turns that into the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    // Leading or repeated spaces give end == start, and no empty word is made from them. The box
    // taken below therefore has a first and a last glyph.
    if (end > start) {
      ocr::OcrWord w;
      w.text = std::string(text.substr(start, end - start));
      w.confidence = 90;
      for (std::size_t k = start; k < end; ++k) {
        const int cell = left + static_cast<int>(k) * pitch;
        // A fifth of the cell is left free on both sides: with a pitch of 25 the first glyph at
        // 300 spans 305 to 320, whatever the letter. The cast keeps isalnum defined for bytes
        // above 127.
        w.glyphs.push_back({{cell + pitch / 5, top, cell + pitch - pitch / 5, top + 30},
                            std::isalnum(static_cast<unsigned char>(text[k])) != 0});
      }
      w.box = {w.glyphs.front().box.left, top, w.glyphs.back().box.right, top + 30};
      l.words.push_back(std::move(w));
    }
    start = end + 1;
  }
  return l;
}

// A line of a proportional face: narrow and wide letters, every digit as
// wide as the others (as figures are set), 40 px to the em.
ocr::OcrLine set(std::string_view text, int top, int left = 300) {
  // The order of the tests matters, since M and W are capitals too and must get 32 before the
  // general 27. Digits fall through to 20. The word Call, for example, takes 27 + 20 + 12 + 12 =
  // 71 px.
  const auto advance = [](char c) {
    if (std::string_view("iljtfr.,;:'!()").find(c) != std::string_view::npos) return 12;
    if (std::string_view("mwMW").find(c) != std::string_view::npos) return 32;
    if (std::isupper(static_cast<unsigned char>(c))) return 27;
    return 20;
  };
  ocr::OcrLine l = typed("", top, left);
  int x = left;
  ocr::OcrWord w;
  // Closes the current word and makes w empty again. A second space in a row finds no glyphs and
  // adds nothing.
  const auto flush = [&] {
    if (w.glyphs.empty()) return;
    w.box = {w.glyphs.front().box.left, top, w.glyphs.back().box.right, top + 30};
    w.confidence = 90;
    l.words.push_back(std::move(w));
    w = {};
  };
  for (char c : text) {
    if (c == ' ') {
      flush();
      x += 10;
      continue;
    }
    w.text += c;
    w.glyphs.push_back({{x + 1, top, x + advance(c) - 1, top + 30},
                        std::isalnum(static_cast<unsigned char>(c)) != 0});
    x += advance(c);
  }
  flush();
  l.box = {left, top, x, top + 30};
  return l;
}

// The line with a word of `prose` in a proportional face added at its end.
ocr::OcrLine misread(ocr::OcrLine l, std::string_view prose) {
  // The added words start 25 px past the line's right edge, one typed cell at the default pitch.
  // After the 12 characters of "counter = 0;" that is 300 + 12 × 25 + 25 = 625.
  const ocr::OcrLine p = set(prose, l.box.top, l.box.right + 25);
  l.words.insert(l.words.end(), p.words.begin(), p.words.end());
  l.box.right = p.box.right;
  return l;
}

struct PitchCase {
  const char* name;
  std::vector<ocr::OcrLine> lines;
  std::vector<bool> fixed;  // per line
};

// Takes the lines by value because mark_fixed_pitch writes its flags into them, and the table of
// cases is const.
std::vector<bool> fixed_lines(std::vector<ocr::OcrLine> lines) {
  ocr::mark_fixed_pitch(lines);
  std::vector<bool> out;
  for (const auto& l : lines) {
    const bool words = std::all_of(l.words.begin(), l.words.end(),
                                   [](const ocr::OcrWord& w) { return w.fixed_pitch; });
    EXPECT_TRUE(!l.fixed_pitch || words) << "a fixed-pitch line with a proportional word";
    out.push_back(l.fixed_pitch);
  }
  return out;
}

// Even spacing alone does not make code, as the typed letter shows; the marks of code or a
// neighbouring listing have to support it. In the second case the brace lies 550 px below the last
// line, where the listing's own step is 50, so it is left out. In the third the misread word is
// accepted between two code lines but not after the last one.
TEST(FixedPitch, TellsCodeFromProse) {
  // The rows of figures come from set, where each digit takes 20 px but a space only 10. Four
  // digits look evenly spaced, yet the next word starts 90 px on, which is no multiple of 20.
  const PitchCase cases[] = {
      {"a listing between paragraphs",
       {set("Here is how you would write data to a file:", 100), typed("while (more) {", 200),
        typed("  n = write(out, buf, len);", 250), typed("}", 300),
        set("And this is how you read it back again.", 400)},
       {false, true, true, true, false}},
      {"a brace alone far below the listing is no part of it",
       {typed("int main(void);", 100), typed("return (status);", 150), typed("}", 700)},
       {true, true, false}},
      {"a line with a misread word inside a listing, and one after it",
       {typed("char *name = 0;", 100), misread(typed("counter = 0;", 150), "next"),
        typed("int size = 1;", 200), misread(typed("counter = 0;", 250), "next")},
       {true, true, true, false}},
      {"a typewritten letter is prose, its address block too",
       {typed("John Smith", 100), typed("12 Elm Street", 150), typed("Springfield", 200),
        typed("Dear Sir, thank you for your letter of the fourth,", 300),
        typed("which reached me this morning. I am glad to say that", 350),
        typed("the books arrived safely and in good order.", 400)},
       {false, false, false, false, false, false}},
      {"a page typed throughout: its code is what has the marks of code",
       {typed("The globs file lists the patterns of each type, one", 100),
        typed("a line, with the weight of each pattern first. For", 150),
        typed("example, the patterns of a diff are:", 200),
        typed("<glob pattern=\"*.diff\"/>", 250), typed("  weight 50", 300),
        typed("<glob pattern=\"*.patch\"/>", 350),
        typed("Patterns of the same weight are matched longest", 400),
        typed("first, and a literal name before any pattern.", 450)},
       {false, false, false, true, true, true, false, false}},
      {"brackets and a line to sign on are no code either",
       {typed("(See the enclosed list [2] for the titles.)", 100), typed("Yours faithfully,", 150),
        typed("_________________", 200), typed("John Smith (Director)", 250)},
       {false, false, false, false}},
      {"figures are as wide as each other in any face",
       {typed("total = count(items);", 100), set("1200 3400 5600 7800 9100", 600),
        set("2210 4430 6650 8870 1090", 650), set("and a line of prose set below", 700)},
       {true, false, false, false}},
      {"prose alone", {set("Compression is generally better than that", 100)}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixed_lines(c.lines), c.fixed);
  }
}

// Words and lines are marked separately. The name is set in 25 px cells between proportional
// words, so its word is flagged and the line is not.
TEST(FixedPitch, MarksANameInsideProseButNotItsLine) {
  ocr::OcrLine mixed = set("Call", 100);
  const ocr::OcrLine name = typed("BZ2_bzCompressInit", 100, 400);
  mixed.words.push_back(name.words[0]);
  const ocr::OcrLine rest = set("with the stream before any other call.", 100, 870);
  mixed.words.insert(mixed.words.end(), rest.words.begin(), rest.words.end());
  std::vector<ocr::OcrLine> lines = {typed("int BZ2_bzCompressInit ( bz_stream *strm );", 40),
                                     mixed};
  ocr::mark_fixed_pitch(lines);
  EXPECT_FALSE(lines[1].fixed_pitch);
  std::vector<bool> words;
  for (const auto& w : lines[1].words) words.push_back(w.fixed_pitch);
  EXPECT_EQ(words,
            (std::vector<bool>{false, true, false, false, false, false, false, false, false}));
}

// Two lines at 25 px outvote the one at 21, and the prose line has no vote. Where no line gives a
// pitch the result is 0, so 0 means that the page has none.
TEST(FixedPitch, PitchOfThePage) {
  // The pitch most fixed-pitch lines share.
  EXPECT_EQ(
      ocr::page_pitch({set("Some prose first", 40), typed("int verbosity = 0;", 100),
                       typed("unsigned int small;", 150), typed("int small = 1;", 200, 300, 21)}),
      25);
  EXPECT_EQ(ocr::page_pitch({set("Compression is generally better than that", 100)}), 0);
  // Short lines say nothing on their own.
  EXPECT_EQ(ocr::page_pitch({typed("int b;", 100)}), 0);
  EXPECT_EQ(ocr::page_pitch({}), 0);
}

}  // namespace
