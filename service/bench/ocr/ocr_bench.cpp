// Recognition figures on scanned fixtures made from real PDFs.
//   ocr_bench evidence FILE.pdf...          the scan rule's evidence per page
//   ocr_bench read SCAN.pdf REFERENCE.pdf   word accuracy of the scan as the PDF reader reads it
//                                           against the reference as it reads that
//   ocr_bench sweep SCAN.pdf REFERENCE.pdf  recognition alone, for a range of noise limits
//   ocr_bench opening SCAN.pdf              seconds to a long scan's opening and to its end
//   ocr_bench lines SCAN.pdf                the recognised lines with their blocks, sizes,
//                                           confidences and fixed-pitch words
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "convert/convert.hpp"
#include "convert/readers/ocr/fixed_pitch.hpp"
#include "convert/readers/ocr/ocr_text.hpp"
#include "convert/readers/ocr/page_render.hpp"
#include "convert/readers/ocr/recognizer.hpp"
#include "convert/readers/ocr/scan_rule.hpp"
#include "ocr_support.hpp"
#include "poppler_support.hpp"
#include "word_accuracy.hpp"

namespace ocr = sonvera::convert::ocr;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int evidence(int argc, char** argv) {
  for (int a = 2; a < argc; ++a) {
    const std::string bytes = slurp(argv[a]);
    auto pdf = sonvera::testing::open_pdf(bytes);
    if (!pdf) continue;
    for (int i = 0; i < pdf->pages(); ++i) {
      std::unique_ptr<poppler::page> page(pdf->create_page(i));
      if (!page) continue;
      const auto e = sonvera::testing::layer_evidence(*page);
      std::printf("%s\t%d\tchars=%d\tgarbled=%.2f\tunread_ink=%.5f\tink_chars=%.0f\tscan=%d\n",
                  argv[a], i + 1, e.text_chars, e.garbled, e.unread_ink,
                  e.unread_ink / ocr::kStrokeInkPerChar, ocr::is_scanned_page(e) ? 1 : 0);
    }
  }
  return 0;
}

// One name for both files: a PDF without a title is named after its file.
constexpr const char* kName = "document.pdf";

int read(const std::string& scan_path, const std::string& ref_path, bool sweep) {
  const std::string scan = slurp(scan_path);
  const std::string ref = slurp(ref_path);
  const std::string reference = sonvera::testing::document_text(
      sonvera::convert::extract_document(ref, "application/pdf", kName));
  auto pdf = sonvera::testing::open_pdf(scan);
  if (!sweep) {
    // As the service reads it: the PDF reader, its page threads, its rules.
    const auto t0 = std::chrono::steady_clock::now();
    const std::string text = sonvera::testing::document_text(
        sonvera::convert::extract_document(scan, "application/pdf", kName));
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.4f\t%d\t%.1f\n", sonvera::testing::word_accuracy(reference, text), pdf->pages(),
                secs);
    if (std::getenv("OCR_BENCH_TEXT"))
      std::printf("--- reference\n%s\n--- recognised\n%s\n", reference.c_str(), text.c_str());
    return 0;
  }
  ocr::Recognizer rec("en");
  std::vector<ocr::OcrPage> pages;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < pdf->pages(); ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    auto drawn = ocr::render_page(*page);
    pages.push_back(rec.recognize(*drawn.image, drawn.dpi));
    std::fprintf(stderr, "page %d: turned %d (confidence %.1f), deskew %.2f, %zu lines\n", i + 1,
                 pages.back().turned_deg, pages.back().orientation_confidence,
                 pages.back().deskew_deg, pages.back().lines.size());
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (float wc : {0.f, 20.f, 30.f, 40.f, 50.f, 60.f, 70.f}) {
    for (float lc : {0.f, 40.f, 50.f, 60.f}) {
      std::string text;
      for (const auto& p : pages)
        text += sonvera::testing::lines_text(ocr::readable_lines(p, {wc, lc})) + "\n";
      std::printf("%s\tword_conf>=%.0f\tline_conf>=%.0f\taccuracy=%.4f\n", scan_path.c_str(), wc,
                  lc, sonvera::testing::word_accuracy(reference, text));
    }
  }
  std::printf("%s\tpages=%d\tseconds=%.1f\n", scan_path.c_str(), pdf->pages(), secs);
  if (std::getenv("OCR_BENCH_TEXT")) {
    std::string text;
    for (const auto& p : pages) text += sonvera::testing::lines_text(ocr::readable_lines(p)) + "\n";
    std::printf("--- reference\n%s\n--- recognised\n%s\n", reference.c_str(), text.c_str());
  }
  return 0;
}

int lines(const std::string& scan_path) {
  const std::string scan = slurp(scan_path);
  auto pdf = sonvera::testing::open_pdf(scan);
  if (!pdf) return 1;
  ocr::Recognizer rec("en");
  for (int i = 0; i < pdf->pages(); ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    auto drawn = ocr::render_page(*page);
    const ocr::OcrPage read = rec.recognize(*drawn.image, drawn.dpi);
    std::printf("p%d fixed pitch %.1f px\n", i + 1, ocr::page_pitch(read.lines));
    for (const auto& l : read.lines) {
      float sum = 0;
      std::string text;
      // "#" before a word set in a fixed-pitch face.
      for (const auto& w : l.words) {
        sum += w.confidence;
        text += (w.fixed_pitch ? "#" : "") + w.text + " ";
      }
      std::printf("p%d b%d %s %s %4.1fpt conf %3.0f top %5d | %s\n", i + 1, l.block,
                  l.paragraph_start ? "¶" : " ", l.fixed_pitch ? "fixed" : "     ", l.font_pt,
                  sum / l.words.size(), l.box.top, text.c_str());
    }
  }
  return 0;
}

// Seconds to the opening a long scan offers and to the end of its reading.
int opening(const std::string& scan_path) {
  const std::string scan = slurp(scan_path);
  const auto t0 = std::chrono::steady_clock::now();
  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  double opened = -1;
  std::size_t opening_words = 0;
  sonvera::convert::Opening opening;
  opening.handler = [&](const sonvera::convert::Document& d) {
    opened = since();
    opening_words = d.word_count();
  };
  const auto doc = sonvera::convert::extract_document(scan, "application/pdf", kName, {}, opening);
  std::printf("opening %.1f s (%zu words), whole %.1f s (%zu words)\n", opened, opening_words,
              since(), doc.word_count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "evidence") return evidence(argc, argv);
  if ((mode == "read" || mode == "sweep") && argc == 4)
    return read(argv[2], argv[3], mode == "sweep");
  if (mode == "lines" && argc == 3) return lines(argv[2]);
  if (mode == "opening" && argc == 3) return opening(argv[2]);
  std::fprintf(stderr,
               "usage: ocr_bench evidence FILE.pdf... | read|sweep SCAN.pdf REFERENCE.pdf | lines "
               "SCAN.pdf | opening SCAN.pdf\n");
  return 2;
}
