#include "convert/readers/ocr/fixed_pitch.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "convert/readers/ocr/letters.hpp"

namespace sonvera::convert::ocr {

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

bool is_letter(char32_t c) { return is_letter_or_digit(c) && !(c >= '0' && c <= '9'); }

std::size_t letter_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();)
    if (is_letter(next_char(s, i))) ++n;
  return n;
}

// Steps between the centres of neighbouring letters and digits. Digits are
// as wide as each other in proportional faces too (figures in tables line
// up), so only words with letters show the face.
std::vector<double> steps(const OcrWord& w) {
  std::vector<double> out;
  if (letter_count(w.text) == 0) return out;
  for (std::size_t g = 1; g < w.glyphs.size(); ++g) {
    const OcrGlyph& a = w.glyphs[g - 1];
    const OcrGlyph& b = w.glyphs[g];
    if (!a.letter_or_digit || !b.letter_or_digit) continue;
    out.push_back((b.box.left + b.box.right - a.box.left - a.box.right) / 2.0);
  }
  return out;
}

enum class Face { Unknown, Fixed, Proportional };

Face word_face(const OcrWord& w, double pitch, const PitchLimits& limits) {
  const auto s = steps(w);
  if (s.empty()) return Face::Unknown;
  const auto on = std::count_if(s.begin(), s.end(), [&](double d) {
    return std::fabs(d - pitch) <= limits.step_tolerance * pitch;
  });
  return static_cast<double>(on) >= limits.word_on_pitch * static_cast<double>(s.size())
             ? Face::Fixed
             : Face::Proportional;
}

// Marks that prose seldom has, where code is full of them; brackets and
// quotes are in both.
bool code_mark(char c) {
  return std::string_view("{}<>;=*/\\|&#$%~^`_@+").find(c) != std::string_view::npos;
}

// Marks of a word that speak for code. A rule or a blank to sign on
// ("________") is one mark repeated, and says nothing.
std::size_t code_marks(std::string_view word) {
  if (word.size() >= 3 && word.find_first_not_of(word.front()) == std::string_view::npos) return 0;
  return static_cast<std::size_t>(std::count_if(word.begin(), word.end(), code_mark));
}

// Lines next to each other in a listing: the next line in reading order,
// below it (not at the top of the next column), with at most a blank line
// or a line the engine missed between them (a gap of 1.8 line heights, or
// 3 when it missed one).
bool close(const OcrLine& a, const OcrLine& b) {
  const int height = std::max({a.box.height(), b.box.height(), 1});
  const int gap = b.box.top - a.box.bottom;
  return 2 * gap > -height && 2 * gap <= 5 * height;
}

}  // namespace

double page_pitch(const std::vector<OcrLine>& lines, const PitchLimits& limits) {
  std::vector<double> pitches;
  for (const auto& l : lines) {
    std::vector<double> s;
    for (const auto& w : l.words) {
      const auto ws = steps(w);
      s.insert(s.end(), ws.begin(), ws.end());
    }
    if (static_cast<int>(s.size()) < limits.min_steady_steps) continue;
    const double m = median(s);
    if (m <= 0) continue;
    std::vector<double> deviation;
    for (double d : s) deviation.push_back(std::fabs(d - m));
    if (median(deviation) <= limits.steady_spread * m) pitches.push_back(m);
  }
  return median(pitches);
}

namespace {

std::pair<std::size_t, std::size_t> marks_and_chars(const OcrLine& l) {
  std::size_t marks = 0, chars = 0;
  for (const auto& w : l.words) {
    chars += w.text.size();
    marks += code_marks(w.text);
  }
  return {marks, chars};
}

// Per line of a page: whether it is read as code.
using Keep = std::vector<bool>;

// On a page typed throughout in one fixed pitch the face tells nothing:
// code is what is full of its marks, with the few lines between such lines
// that have none ("int verbosity,").
void keep_marked_lines(const std::vector<OcrLine>& lines, Keep& fixed, const PitchLimits& limits) {
  constexpr double kLineMarks = 0.05;
  constexpr std::size_t kGap = 3;
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto [marks, chars] = marks_and_chars(lines[i]);
    if (fixed[i] && static_cast<double>(marks) >=
                        std::max(kLineMarks, limits.code_marks) * static_cast<double>(chars))
      marked.push_back(i);
  }
  Keep code(lines.size(), false);
  for (std::size_t k = 0; k < marked.size(); ++k) {
    code[marked[k]] = true;
    if (k + 1 == marked.size() || marked[k + 1] - marked[k] > kGap + 1) continue;
    bool between = true;
    for (std::size_t i = marked[k] + 1; i < marked[k + 1]; ++i) between = between && fixed[i];
    for (std::size_t i = marked[k] + 1; between && i < marked[k + 1]; ++i) code[i] = true;
  }
  fixed = code;
}

// A run of lines on a typed page must read as code, not as the letter.
void drop_prose_runs(const std::vector<OcrLine>& lines, Keep& fixed, const PitchLimits& limits) {
  for (std::size_t i = 0; i < lines.size();) {
    if (!fixed[i]) {
      ++i;
      continue;
    }
    std::size_t end = i, marks = 0, chars = 0;
    for (; end < lines.size() && fixed[end]; ++end) {
      const auto [m, c] = marks_and_chars(lines[end]);
      marks += m;
      chars += c;
    }
    if (static_cast<double>(marks) < limits.code_marks * static_cast<double>(chars))
      std::fill(fixed.begin() + static_cast<std::ptrdiff_t>(i),
                fixed.begin() + static_cast<std::ptrdiff_t>(end), false);
    i = end;
  }
}

}  // namespace

void mark_fixed_pitch(std::vector<OcrLine>& lines, const PitchLimits& limits) {
  for (auto& l : lines) {
    l.fixed_pitch = false;
    for (auto& w : l.words) w.fixed_pitch = false;
  }
  const double pitch = page_pitch(lines, limits);
  if (pitch <= 0) return;

  // Each line's share of letters in fixed-pitch words, over the words that
  // can be measured; -1 when none can.
  std::vector<std::vector<Face>> faces(lines.size());
  std::vector<double> share(lines.size(), -1);
  std::size_t page_letters = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t fixed = 0, known = 0;
    for (const auto& w : lines[i].words) {
      faces[i].push_back(word_face(w, pitch, limits));
      const std::size_t n = letter_count(w.text);
      page_letters += n;
      if (faces[i].back() == Face::Unknown) continue;
      known += n;
      if (faces[i].back() == Face::Fixed) fixed += n;
    }
    if (known > 0) share[i] = static_cast<double>(fixed) / static_cast<double>(known);
  }
  Keep whole(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) whole[i] = share[i] >= limits.line_letters;
  // A line that cannot be measured, or one misread mark ("( !f )" read as
  // one word) away from it, inside a listing belongs to the listing.
  Keep fixed = whole;
  std::size_t fixed_letters = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!whole[i]) {
      const bool above = i > 0 && whole[i - 1] && close(lines[i - 1], lines[i]);
      const bool below = i + 1 < lines.size() && whole[i + 1] && close(lines[i], lines[i + 1]);
      fixed[i] = (share[i] < 0 && (above || below)) || (share[i] >= 0.5 && above && below);
    }
    if (fixed[i])
      for (const auto& w : lines[i].words) fixed_letters += letter_count(w.text);
  }
  const bool typewritten =
      static_cast<double>(fixed_letters) >= limits.typewritten * static_cast<double>(page_letters);
  // Where another face sets the text, the face alone tells code, as a text
  // layer's font does.
  if (typewritten) {
    keep_marked_lines(lines, fixed, limits);
    drop_prose_runs(lines, fixed, limits);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].fixed_pitch = fixed[i];
    // A word of prose in a fixed-pitch face is prose (on a typed page, or
    // in a run that reads as prose); a code name inside a paragraph set in
    // another face is still code.
    const bool names = !typewritten && !whole[i];
    for (std::size_t k = 0; k < lines[i].words.size(); ++k)
      lines[i].words[k].fixed_pitch = fixed[i] || (names && faces[i][k] == Face::Fixed);
  }
}

}  // namespace sonvera::convert::ocr
