// What of a recognised page is read aloud: speckle, ruled lines and words
// the engine was unsure of are left out.
#pragma once

#include <vector>

#include "convert/readers/ocr/ocr_page.hpp"

namespace sonvera::convert::ocr {

struct NoiseLimits {
  // Words recognised with less confidence than this are dropped. On the
  // benchmark's scans of the bzip2 manual, word accuracy was best here:
  // noisy 200 dpi pages 0.975 with every word kept, 0.977 at 20, 0.971 at
  // 40; clean pages lost real words the higher it went (0.992 at 0, 0.991
  // at 20, 0.986 at 40, 0.981 at 70).
  float min_word_confidence = 20;
  // A line whose words average less than this is noise the layout took for
  // text (a smudge, the spine's shadow in a book copy). At 40 the figures
  // moved by a word either way (noisy pages 0.975 → 0.976 with every word
  // kept, 0.977 → 0.976 at the word limit); at 60 real lines went (clean
  // pages 0.991 → 0.986).
  float min_line_confidence = 40;
};

// The page's lines as they are narrated, in reading order; the marks of a
// fixed-pitch line stay, since code is made of them. A line keeps its
// paragraph start when it survives; a dropped line's start passes on to the
// next line of its block.
std::vector<OcrLine> readable_lines(const OcrPage& page, const NoiseLimits& limits = {});

}  // namespace sonvera::convert::ocr
