// What recognition found on one page image, in the page's reading order.
#pragma once

#include <string>
#include <vector>

namespace sonvera::convert::ocr {

struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // pixels of the upright page image
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct OcrGlyph {
  PixelBox box;
  // Marks are boxed loosely (a comma's box may reach back over the letter
  // before it), letters and digits tightly.
  bool letter_or_digit = false;
};

struct OcrWord {
  std::string text;  // UTF-8
  PixelBox box;
  float confidence = 0;  // 0..100
  // One box per recognised character, left to right: their spacing tells
  // a fixed-pitch face from a proportional one.
  std::vector<OcrGlyph> glyphs = {};
  bool fixed_pitch = false;  // set in a fixed-pitch face (fixed_pitch.hpp)
};

struct OcrLine {
  std::vector<OcrWord> words;
  PixelBox box;
  int block = 0;  // index of the layout block (a column part, a caption…) in reading order
  bool paragraph_start = false;  // the layout analysis starts a paragraph here
  // Size of the line's type in points (ascender to descender, as the layout
  // measured the row): compares headings with body text.
  double font_pt = 0;
  // Set in a fixed-pitch face as a whole, as lines of code are.
  bool fixed_pitch = false;
};

struct OcrPage {
  std::vector<OcrLine> lines;
  int width = 0, height = 0;  // pixels of the upright image
  double dpi = 0;
  int turned_deg = 0;  // clockwise turn applied to make the page upright (0/90/180/270)
  float orientation_confidence = 0;  // the detector's margin for its answer (0 when none)
  double deskew_deg = 0;             // small rotation applied to level the lines
  std::string model;                 // recognition model used ("eng", …)
  // Recognition stopped before the end of the page (cancelled, or past its
  // deadline): the lines are what was read until then.
  bool cut_short = false;
};

}  // namespace sonvera::convert::ocr
