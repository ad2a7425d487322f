// Small reading rules shared by the text, HTML and package readers.
#include "convert/reading/reading_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

// Splitting with >> never yields an empty word, which is why callers may take front() or [0] of a
// word unchecked.
std::vector<std::string> words_of(std::string_view s) {
  std::istringstream in{std::string(s)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The casts matter for UTF-8 text: a negative char passed to the <cctype> functions is undefined
// behaviour.
bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool is_lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "1.", "2.1", "3.2.1." → 1, 2, 3 parts; 0 when the word is no section number.
int numbering_depth(std::string_view w) {
  if (w.empty() || !is_digit(w.front())) return 0;
  int depth = 0;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (is_digit(w[i])) {
      if (++digits > 3) return 0;  // a year, not a section
      continue;
    }
    // Refuses "1)" for its bracket and "1..2" for the dot with no digits before it.
    if (w[i] != '.' || digits == 0) return 0;
    ++depth;
    digits = 0;
  }
  // A last part without its dot still counts: "2.1" has one dot and gives 2, "2.1." has two and
  // gives 2 as well.
  return digits > 0 ? depth + 1 : depth;
}

// Most longer words capitalised: "Conveying Verbatim Copies", not "Open the
// box and look inside".
bool title_case(const std::vector<std::string>& words, std::size_t from) {
  if (from >= words.size() || !is_upper(words[from].front())) return false;
  std::size_t long_words = 0, capitals = 0;
  for (std::size_t i = from; i < words.size(); ++i) {
    const auto letters = std::count_if(words[i].begin(), words[i].end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    });
    // Words of fewer than four letters have no vote, so "Terms and Conditions" counts two capitals
    // out of two.
    if (letters < 4) continue;
    ++long_words;
    if (is_upper(words[i].front())) ++capitals;
  }
  // At least seven in ten, in whole numbers: two capitals of three fail (20 < 21), three of four
  // pass (30 >= 28). With no longer words 0 >= 0 holds, and the capital on the first word decides
  // alone.
  return capitals * 10 >= long_words * 7;
}

}  // namespace

// The tests run from the most telling sign to the weakest: length and last character, then a
// naming word, then a number, then capitals.
int plain_heading_level(std::string_view line) {
  const std::string_view t = trim(line);
  const auto words = words_of(t);
  if (words.empty() || words.size() > 10 || t.size() > 80) return 0;
  const char last = t.back();
  if (last == ',' || last == ';' || last == '-' || last == '?') return 0;

  const std::string first = lower_ascii(words.front());
  if (words.size() >= 2 && words.size() <= 8 &&
      std::isalnum(static_cast<unsigned char>(words[1][0]))) {
    if (first == "chapter" || first == "part" || first == "appendix") return 1;
    if (first == "section") return 2;
  }
  // A numbered line is settled here and never reaches the capitals test: "2.1 Scope" has depth 2
  // and gives 3, "3 apples and some pears" gives 0. A number alone falls through and fails below
  // for want of letters.
  if (const int depth = numbering_depth(words.front()); depth > 0 && words.size() >= 2)
    return title_case(words, 1) ? depth + 1 : 0;

  std::size_t letters = 0;
  for (char c : t) {
    if (is_lower(c)) return 0;
    if (is_upper(c)) ++letters;
  }
  // Three capitals at least, so that "II" or a line of digits is no heading, while "NOTES 12" is.
  return letters >= 3 && words.size() <= 8 && last != '.' ? 1 : 0;
}

// Lengths are compared in bytes after trimming: under a title of 12, six dashes are enough (12 >=
// 12) and five are not (10 < 12).
int underline_level(std::string_view line, std::string_view title) {
  const std::string_view u = trim(line);
  const std::string_view t = trim(title);
  if (u.size() < 3 || t.empty() || (u.front() != '=' && u.front() != '-')) return 0;
  if (!std::all_of(u.begin(), u.end(), [&](char c) { return c == u.front(); })) return 0;
  // An underline spans most of its title; a short rule under long text does not.
  if (u.size() * 2 < t.size() || words_of(t).size() > 12) return 0;
  return u.front() == '=' ? 1 : 2;
}

std::string strip_permalink_mark(std::string_view heading) {
  static constexpr std::array<std::string_view, 5> kMarks = {
      "\xC2\xB6", "\xC2\xA7", "\xF0\x9F\x94\x97", "\xE2\x9A\x93", "#"};
  std::string_view h = trim(heading);
  // Marks can be stacked, so the list is tried again until a pass removes nothing. Each removal
  // shortens `h`, which ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto m : kMarks) {
      // A heading that is nothing but a mark keeps it, so stripping never empties a heading.
      if (h.size() <= m.size() || !h.ends_with(m)) continue;
      const std::string_view before = trim(h.substr(0, h.size() - m.size()));
      if (m == "#") {
        // "C#" and "F#" are names; "Events#" is a link.
        const auto space = before.find_last_of(' ');
        const std::string_view word =
            space == std::string_view::npos ? before : before.substr(space + 1);
        // Only the last word is measured, so "Learn C#" keeps its sign as "C#" does.
        if (word.size() <= 1) continue;
      }
      h = before;
      changed = true;
    }
  }
  return std::string(h);
}

// The limit of five words keeps a sentence that merely opens this way, such as "Skip to the last
// page if you are tired", in the text.
bool is_skip_link(std::string_view text) {
  const std::string t = lower_ascii(trim(text));
  return words_of(t).size() <= 5 && (t.starts_with("skip to") || t.starts_with("skip navigation") ||
                                     t.starts_with("jump to") || t.starts_with("skip to main"));
}

// Case and spaces are dropped first, so "TOC 1" and "toc1" are the same style. What follows the
// prefix must be nothing, a digit or "heading": "tocsin" does not match.
bool is_contents_style(std::string_view style_id) {
  std::string s = lower_ascii(style_id);
  std::erase(s, ' ');
  if (s.starts_with("toc") && (s.size() == 3 || is_digit(s[3]) || s.substr(3) == "heading"))
    return true;
  if (s.starts_with("contents") && (s.size() == 8 || is_digit(s[8]) || s.substr(8) == "heading"))
    return true;
  return s == "tableofcontents";
}

// Two lines are returned as they are, trimmed; from three on, one announcement replaces them all.
// No lines, or only blank ones, give an empty result.
std::vector<std::string> listing_paragraphs(const std::vector<std::string>& lines) {
  constexpr std::size_t kAnnounced = 3;
  std::vector<std::string> kept;
  for (const auto& l : lines)
    if (!trim(l).empty()) kept.emplace_back(trim(l));
  if (kept.size() < kAnnounced) return kept;
  return {"Code listing, " + std::to_string(kept.size()) + " lines."};
}

std::vector<std::string> preformatted_lines(std::string_view text) {
  std::vector<std::string> out;
  // With <= the piece after the last newline counts too, even when empty: "a\nb\n" gives "a", "b"
  // and "", and an empty text gives one empty line. listing_paragraphs drops such blanks.
  for (std::size_t start = 0; start <= text.size();) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(normalize_space(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

}  // namespace sonvera::convert::detail
