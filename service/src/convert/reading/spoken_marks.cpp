// What is said for citation marks, math glyphs and markup (see spoken_marks.hpp).
#include "convert/reading/spoken_marks.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

// The cast is needed because std::isdigit is undefined for negative values, which bytes of
// multi-byte UTF-8 characters are wherever char is signed.
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits, commas, spaces and dashes only, with a number that is no zero
// (citations count from one).
bool citation_numbers(std::string_view s) {
  bool number = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      // A lone "0" does not count as a number, so "array[0]" keeps its bracket, while "10" counts
      // at its 1 and "05" at its zero, since another digit follows.
      number = number || c != '0' || (i + 1 < s.size() && is_digit(s[i + 1]));
      continue;
    }
    if (c == ',' || c == ' ' || c == '-') continue;
    // The dash takes three bytes: two are skipped here and the loop's own step takes the third.
    if (s.substr(i, 3) == "\xE2\x80\x93") {  // en dash
      i += 2;
      continue;
    }
    return false;
  }
  return number;
}

// Reads the code point that starts at `i`, which must be below s.size(), and moves `i` past it.
// The lead byte gives the length, and each further byte adds six bits: E2 89 A4 goes 0x2, 0x89,
// 0x2264 ("≤"). A sequence cut off at the end can leave `i` beyond s.size(), so callers must loop
// with `<`, not `!=`.
std::uint32_t decode(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
  std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// Letters of the Mathematical Alphanumeric Symbols block as plain ones;
// 0 when `cp` is none of them.
std::uint32_t plain_letter(std::uint32_t cp) {
  // Each style is a run of 26 capitals and 26 small letters, so the remainder finds the letter
  // whatever the style: U+1D465 is 101 in, 101 % 52 = 49, and 49 - 26 = 23 steps from 'a' gives
  // 'x'.
  if (cp >= 0x1D400 && cp < 0x1D6A4) {
    const std::uint32_t k = (cp - 0x1D400) % 52;
    return k < 26 ? 'A' + k : 'a' + (k - 26);
  }
  // A Greek style has 58 places: 25 capitals, nabla, 25 small letters and seven variants. U+1D6FC
  // is 84 in, 84 % 58 = 26, which gives 0x3B1, "α".
  if (cp >= 0x1D6A8 && cp < 0x1D7CA) {
    const std::uint32_t k = (cp - 0x1D6A8) % 58;
    if (k < 25) return k == 17 ? 0x398 : 0x391 + k;  // capital Greek (ϴ read as Θ)
    if (k == 25) return 0x2207;                      // nabla
    if (k < 51) return 0x3B1 + (k - 26);
    static constexpr std::array<std::uint32_t, 7> kVariants = {0x2202, 0x3B5, 0x3B8, 0x3BA,
                                                               0x3C6,  0x3C1, 0x3C0};
    return kVariants[k - 51];
  }
  // Five styles of ten digits: U+1D7D9 is 11 in, and 11 % 10 gives '1'.
  if (cp >= 0x1D7CE && cp < 0x1D800) return '0' + (cp - 0x1D7CE) % 10;
  return 0;
}

struct Named {
  std::uint32_t cp;
  std::string_view words;
};

// Looked up before unsaid(), whose ranges also cover most of these code points; asked the other
// way round, "≤" or "→" would be dropped in silence.
constexpr std::array<Named, 27> kNamed = {{{0x2192, "to"},
                                           {0x2190, "from"},
                                           {0x21D2, "implies"},
                                           {0x2194, "to and from"},
                                           {0x21A6, "maps to"},
                                           {0x2208, "in"},
                                           {0x2209, "not in"},
                                           {0x2264, "less than or equal to"},
                                           {0x2265, "greater than or equal to"},
                                           {0x2260, "not equal to"},
                                           {0x2248, "approximately"},
                                           {0x2261, "is equivalent to"},
                                           {0x221E, "infinity"},
                                           {0x2211, "sum"},
                                           {0x220F, "product"},
                                           {0x222B, "integral"},
                                           {0x2202, "partial"},
                                           {0x2207, "nabla"},
                                           {0x221A, "root of"},
                                           {0x2212, "minus"},
                                           {0x00D7, "times"},
                                           {0x00B1, "plus or minus"},
                                           {0x2200, "for all"},
                                           {0x2203, "there is"},
                                           {0x2229, "intersect"},
                                           {0x222A, "union"},
                                           {0x2282, "subset of"}}};

// Glyphs with no word worth saying: spacing accents drawn as rules, other
// operators, arrows, shapes, combining marks over math letters, private
// glyphs of large brackets.
bool unsaid(std::uint32_t cp) {
  // True for many glyphs of kNamed as well, so it only holds as a last test. The range from
  // 0x1D400 catches the few places in that block for which plain_letter() returns 0.
  return (cp >= 0x2B0 && cp <= 0x2FF) || (cp >= 0x2190 && cp <= 0x23FF) ||
         (cp >= 0x25A0 && cp <= 0x25FF) || (cp >= 0x27C0 && cp <= 0x27EF) ||
         (cp >= 0x2980 && cp <= 0x2AFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFFFD ||
         (cp >= 0x1D400 && cp <= 0x1D7FF) || (cp >= 0x2200 && cp <= 0x22FF);
}

}  // namespace

// Sets trailing punctuation aside, tests what is left for a citation, and puts the punctuation
// back where the sentence needs it. For "system[12]," the tail is ",", the bracket opens at 6, the
// two characters inside are numbers and an "m" stands before it, so "system," comes back.
std::string without_citation_marks(std::string_view word) {
  std::size_t end = word.size();
  while (end > 0 && std::string_view(".,;:").find(word[end - 1]) != std::string_view::npos) --end;
  const std::string_view core = word.substr(0, end), tail = word.substr(end);
  // A word that is empty or all punctuation is returned as it came; core.back() below needs at
  // least one character.
  if (core.empty()) return std::string(word);
  const auto open = core.rfind('[');
  const bool closed = core.back() == ']';
  // "[12]", "[12" (split at a space), "12]" (the rest of one)
  // The comma after "[3," parts the list, not the sentence.
  if (open == 0 && citation_numbers(core.substr(1, core.size() - 1 - (closed ? 1 : 0))))
    return closed ? std::string(tail) : std::string();
  if (open == std::string_view::npos && closed && citation_numbers(core.substr(0, core.size() - 1)))
    return std::string(tail);
  // "system[12]": the word stays, its mark goes.
  if (open != std::string_view::npos && open > 0 && closed &&
      citation_numbers(core.substr(open + 1, core.size() - open - 2)) &&
      std::isalpha(static_cast<unsigned char>(core[open - 1])))
    return std::string(core.substr(0, open)) + std::string(tail);
  // Reached also by "x2[3]", where a digit rather than a letter stands before the bracket, so the
  // index is still said.
  return std::string(word);
}

// Goes through the word one code point at a time; the first rule that fits decides: ASCII, math
// letter, named glyph, unsaid glyph, and otherwise a plain copy. "x≤y" becomes "x less than or
// equal to y".
std::string spoken_glyphs(std::string_view word) {
  std::string out;
  // Puts a space on both sides so that the words do not run into their neighbours, without
  // doubling one already there.
  const auto say = [&](std::string_view words) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += words;
    out += ' ';
  };
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t at = i;
    const std::uint32_t cp = decode(word, i);
    if (cp < 0x80) {
      const char c = static_cast<char>(cp);
      if (c == '\\' || c == '{' || c == '}' || c == '^' || c == '_' || c == '$' || c == '#' ||
          c == '*' || c == '|' || c == '~' || c == '`') {
        // Markup leaves a gap rather than nothing, so "a_b" is read as "a b" and not "ab". A run
        // such as "{#" adds one space at most.
        if (!out.empty() && out.back() != ' ') out += ' ';
        continue;
      }
      out += c;
      continue;
    }
    if (const std::uint32_t plain = plain_letter(cp); plain != 0) {
      // A styled nabla or partial sign maps to a plain symbol that has words of its own: U+1D6C1
      // becomes 0x2207 and is said as "nabla". Letters and digits find no entry and are appended
      // as they are.
      const auto named =
          std::find_if(kNamed.begin(), kNamed.end(), [&](const Named& n) { return n.cp == plain; });
      if (named != kNamed.end())
        say(named->words);
      else
        append_utf8(out, plain);
      continue;
    }
    if (const auto named =
            std::find_if(kNamed.begin(), kNamed.end(), [&](const Named& n) { return n.cp == cp; });
        named != kNamed.end()) {
      say(named->words);
      continue;
    }
    // Unlike markup, this leaves no space, so a combining mark inside a word does not split it.
    if (unsaid(cp)) continue;
    // Copies the original bytes from `at`, so characters such as "é" pass through unchanged.
    out.append(word.substr(at, i - at));
  }
  return normalize_space(out);
}

}  // namespace sonvera::convert::detail
