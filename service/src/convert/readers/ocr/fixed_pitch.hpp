// Type set in a fixed-pitch face (code, commands, file names) on a
// recognised page. A scan carries no font names, but every character of
// such a face takes the same advance: the centres of a word's characters
// are evenly spaced, at one spacing (the pitch) wherever the face is used
// on the page, while proportional letters ("il" beside "mw") are not.
#pragma once

#include <vector>

#include "convert/readers/ocr/ocr_page.hpp"

namespace sonvera::convert::ocr {

struct PitchLimits {
  // A step between character centres is on pitch within this share of it.
  // Steps of a fixed-pitch line on the benchmark's scans came within 0.04
  // of the pitch, save those next to misread marks.
  double step_tolerance = 0.12;
  // Lines whose steps deviate from their median by less than this share
  // of it (median deviation) give the page's pitch. On the benchmark's
  // scans fixed-pitch lines measured 0.00 to 0.06, lines of prose 0.08 to
  // 0.35 (0.08 to 0.12 only for lines of long words and capitals).
  double steady_spread = 0.06;
  // Fewer steps than this tell nothing about a line ("int b;").
  int min_steady_steps = 6;
  // A word is fixed-pitch when this share of its steps is on pitch.
  double word_on_pitch = 0.7;
  // A line is fixed-pitch when this share of its letters is, as a text
  // layer's line is code when nearly all of it is set in a typewriter face.
  double line_letters = 0.9;
  // A page with this share of its letters in fixed-pitch lines is typed
  // throughout (a letter, a report from a typewriter): the face tells
  // nothing there, and its code is told by its marks, line by line.
  double typewritten = 0.6;
  // On such a page a run of lines is code only when this share of its
  // characters are marks of code ("{};=*<>/#_…"): a typewritten letter,
  // its address block included, has next to none, and is read as prose.
  double code_marks = 0.02;
};

// The page's fixed-pitch step in pixels; 0 when no line is set in one.
double page_pitch(const std::vector<OcrLine>& lines, const PitchLimits& limits = {});

// Sets `fixed_pitch` on the words (and the whole lines) set in a
// fixed-pitch face; lines in reading order. A line whose characters cannot
// be measured (a brace alone) takes the state of the lines around it.
void mark_fixed_pitch(std::vector<OcrLine>& lines, const PitchLimits& limits = {});

}  // namespace sonvera::convert::ocr
