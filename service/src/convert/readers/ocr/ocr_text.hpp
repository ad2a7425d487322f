// What of a recognised page is read aloud: speckle, ruled lines and words
// the engine was unsure of are left out.
#pragma once

#include <vector>

#include "readers/ocr/ocr_page.hpp"

namespace sonvera::convert::ocr {

struct NoiseLimits {
  // Words recognised with less confidence than this are dropped. On the
  // benchmark's scans of a Debian manual, word accuracy peaked here: at 0
  // the noisy 200 dpi pages scored 0.958, at 20 0.961, at 40 0.957, and the
  // clean pages lost more real words the higher it went (0.979 at 0 and
  // 20, 0.975 at 40, 0.971 at 70).
  float min_word_confidence = 20;
  // A line whose words average less than this is noise the layout took for
  // text (a smudge, the spine's shadow in a book copy). At 40 no line of
  // those scans was lost (the figures equal those with no line limit); at
  // 60 real lines began to go (clean pages 0.979 → 0.978).
  float min_line_confidence = 40;
};

// The page's lines as they are narrated, in reading order. A line keeps its
// paragraph start when it survives; a dropped line's start passes on to the
// next line of its block.
std::vector<OcrLine> readable_lines(const OcrPage& page, const NoiseLimits& limits = {});

}  // namespace sonvera::convert::ocr
