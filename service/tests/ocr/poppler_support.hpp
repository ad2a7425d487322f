// Opening test PDFs and reading a page's text layer the way the scan rule
// is given it.
#pragma once

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/readers/ocr/scan_rule.hpp"

namespace sonvera::testing {

// `bytes` must outlive the document.
inline std::unique_ptr<poppler::document> open_pdf(const std::string& bytes) {
  return std::unique_ptr<poppler::document>(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
}

inline convert::ocr::PageEvidence layer_evidence(const poppler::page& page) {
  std::string text;
  std::vector<convert::ocr::TextBox> boxes;
  for (const auto& b : page.text_list()) {
    const auto u = b.text().to_utf8();
    text += std::string(u.begin(), u.end()) + " ";
    boxes.push_back({b.bbox().x(), b.bbox().y(), b.bbox().width(), b.bbox().height()});
  }
  return convert::ocr::measure_page(page, text, boxes);
}

}  // namespace sonvera::testing
