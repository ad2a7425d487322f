#include "convert/readers/ocr/ocr_text.hpp"

#include <algorithm>
#include <string_view>

#include "convert/readers/ocr/letters.hpp"

namespace sonvera::convert::ocr {

namespace {

// Marks that stand alone between words in real text.
bool standalone_mark(std::string_view s) {
  return s == "&" || s == "\u2014" || s == "\u2013" || s == "-" || s == "\u00a7";
}

}  // namespace

std::vector<OcrLine> readable_lines(const OcrPage& page, const NoiseLimits& limits) {
  std::vector<OcrLine> out;
  bool pending_start = false;
  int pending_block = -1;
  for (const OcrLine& line : page.lines) {
    if (line.block != pending_block) pending_start = false;
    OcrLine kept = line;
    kept.words.clear();
    float sum = 0;
    for (const OcrWord& w : line.words) sum += w.confidence;
    const float mean = line.words.empty() ? 0 : sum / static_cast<float>(line.words.size());
    if (mean >= limits.min_line_confidence) {
      for (const OcrWord& w : line.words) {
        if (w.confidence < limits.min_word_confidence) continue;
        // Marks are code's own words ("}", "*", "=").
        if (!has_letter_or_digit(w.text) && !standalone_mark(w.text) && !line.fixed_pitch) continue;
        kept.words.push_back(w);
      }
    }
    // A line of marks only ("- - -", "&") is a rule or a smudge, unless it
    // is the closing brace of a listing.
    const bool words_left = (line.fixed_pitch && !kept.words.empty()) ||
                            std::any_of(kept.words.begin(), kept.words.end(), [](const OcrWord& w) {
                              return has_letter_or_digit(w.text);
                            });
    if (!words_left) {
      pending_start = pending_start || line.paragraph_start;
      pending_block = line.block;
      continue;
    }
    kept.paragraph_start = line.paragraph_start || pending_start;
    pending_start = false;
    pending_block = -1;
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace sonvera::convert::ocr
