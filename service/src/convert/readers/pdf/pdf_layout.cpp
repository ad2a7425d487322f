// Page layout rules of the PDF reader (see pdf_layout.hpp).
#include "convert/readers/pdf/pdf_layout.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <sstream>

#include "convert/readers/pdf/bands.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::string key(std::string_view s) { return letters_key(s); }

std::vector<std::string> words_of(std::string_view s) {
  std::string spaced(s);  // no-break spaces separate words too ("2.&nbsp;Usage")
  for (std::size_t at; (at = spaced.find("\xC2\xA0")) != std::string::npos;)
    spaced.replace(at, 2, " ");
  std::istringstream in{spaced};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Lower case only: front matter is numbered "iv", while "D" is a letter;
// and well formed, so that "did" or "civil" stay words.
bool is_roman(std::string_view s) {
  if (s.empty() || s.size() > 7) return false;
  static const std::regex kRoman("m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})");
  return std::regex_match(s.begin(), s.end(), kRoman);
}

bool is_number(std::string_view s) {
  return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), is_digit);
}

std::size_t letters(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  }));
}

void extend(PdfLine& l, const PdfBox& w) {
  if (l.words.empty()) {
    l.top = w.y;
    l.bottom = w.y + w.h;
    l.left = w.x;
    l.right = w.x + w.w;
  }
  l.top = std::min(l.top, w.y);
  l.bottom = std::max(l.bottom, w.y + w.h);
  l.left = std::min(l.left, w.x);
  l.right = std::max(l.right, w.x + w.w);
  l.font_size = std::max(l.font_size, w.font_size);
  l.words.push_back(w);
}

// Glyph boxes that touch are parts of one word: some writers place every
// letter of monospaced text on its own.
std::vector<PdfBox> merge_touching(std::vector<PdfBox> boxes) {
  std::vector<PdfBox> out;
  for (auto& b : boxes) {
    if (!out.empty()) {
      PdfBox& p = out.back();
      const double em = std::max(1.0, std::max(p.font_size, b.font_size));
      const double gap = b.x - (p.x + p.w);
      const bool same_base = std::fabs((p.y + p.h) - (b.y + b.h)) < 0.3 * std::min(p.h, b.h) + 0.5;
      // A space in a fixed-pitch face is a whole character wide.
      const double limit = p.mono && b.mono ? 0.3 * em : (p.space_after ? -1.0 : 0.08 * em);
      if (same_base && gap > -0.2 * em && gap < limit) {
        p.text += b.text;
        const double right = std::max(p.x + p.w, b.x + b.w);
        p.y = std::min(p.y, b.y);
        p.h = std::max(p.y + p.h, b.y + b.h) - p.y;
        p.w = right - p.x;
        p.space_after = b.space_after;
        continue;
      }
    }
    out.push_back(std::move(b));
  }
  return out;
}

// Listings set in fixed columns with a proportional face come as one box
// per letter ("i n t"), a little apart; such a line is code.
void join_spaced_letters(PdfLine& row) {
  const auto em = [](const PdfBox& a, const PdfBox& b) {
    return std::max(1.0, std::max(a.font_size, b.font_size));
  };
  const auto close = [&](const PdfBox& a, const PdfBox& b) {
    return b.x - (a.x + a.w) < 0.25 * em(a, b);
  };
  std::size_t run = 1, longest = 0;
  for (std::size_t k = 1; k < row.words.size(); ++k) {
    const auto& a = row.words[k - 1];
    const auto& b = row.words[k];
    // Letters of a formula sit as close, but each is a name of its own.
    const bool single = a.text.size() == 1 && b.text.size() == 1 && is_alpha(a.text[0]) &&
                        is_alpha(b.text[0]) && !a.math && !b.math;
    run = single && close(a, b) ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  if (longest < 3) return;
  std::vector<PdfBox> out;
  for (auto& b : row.words) {
    b.mono = true;
    if (!out.empty() && close(out.back(), b)) {
      out.back().text += b.text;
      out.back().w = b.x + b.w - out.back().x;
      continue;
    }
    out.push_back(std::move(b));
  }
  row.words = std::move(out);
}

// A logo set as capitals raised and lowered against each other, kerned
// till they touch ("L" "A" "TEX", "P" "T" "P" "TEX"): one word, or it is
// spelled letter by letter.
void join_logo_letters(PdfLine& row) {
  const auto letters_only = [](const std::string& t, bool last) {
    std::size_t end = t.size();
    while (last && end > 1 && std::ispunct(static_cast<unsigned char>(t[end - 1]))) --end;
    return end > 0 &&
           std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(end), is_alpha);
  };
  const auto single_capital = [](const std::string& t) {
    return t.size() == 1 && std::isupper(static_cast<unsigned char>(t[0]));
  };
  const auto touch = [](const PdfBox& a, const PdfBox& b) {
    const double em = std::max(1.0, std::max(a.font_size, b.font_size));
    const double gap = b.x - (a.x + a.w);
    return gap < 0.1 * em && gap > -0.4 * em;
  };
  std::vector<PdfBox> out;
  for (std::size_t k = 0; k < row.words.size();) {
    std::size_t end = k;
    while (end + 1 < row.words.size() && single_capital(row.words[end].text) &&
           touch(row.words[end], row.words[end + 1]) && letters_only(row.words[end + 1].text, true))
      ++end;
    if (end - k + 1 < 3) {
      out.push_back(std::move(row.words[k++]));
      continue;
    }
    PdfBox joined = std::move(row.words[k]);
    for (std::size_t j = k + 1; j <= end; ++j) {
      const PdfBox& b = row.words[j];
      joined.text += b.text;
      const double bottom = std::max(joined.y + joined.h, b.y + b.h);
      joined.y = std::min(joined.y, b.y);
      joined.h = bottom - joined.y;
      joined.w = b.x + b.w - joined.x;
      joined.space_after = b.space_after;
      joined.math = joined.math && b.math;
    }
    out.push_back(std::move(joined));
    k = end + 1;
  }
  row.words = std::move(out);
}

// Small digits raised against the box they touch: "y" "2" → "y²". Read
// apart they would be another number ("y 2 = x 3").
void join_superscripts(PdfLine& row) {
  std::vector<PdfBox> out;
  for (auto& b : row.words) {
    if (!out.empty()) {
      PdfBox& a = out.back();
      const double em = std::max(1.0, a.font_size);
      const double raised = (a.y + a.h) - (b.y + b.h);
      const char end = a.text.back();
      // A raised "0" from a symbol face is its prime glyph ("v′"), no number.
      const std::string sup = b.math ? (b.text == "0" ? "\xE2\x80\xB2" : "") : superscript(b.text);
      if (!sup.empty() && b.font_size > 0 && b.font_size < 0.8 * a.font_size &&
          raised > 0.2 * a.h && b.x - (a.x + a.w) < 0.2 * em && b.x - (a.x + a.w) > -0.2 * em &&
          (std::isalnum(static_cast<unsigned char>(end)) || end == ')')) {
        a.text += sup;
        a.w = std::max(a.x + a.w, b.x + b.w) - a.x;
        a.space_after = b.space_after;
        continue;
      }
    }
    out.push_back(std::move(b));
  }
  row.words = std::move(out);
}

}  // namespace

// Letters and digits only, lower case; other scripts kept as they are.
// Typographic quotes, dashes and spaces (U+2000–U+206F, U+00A0) are
// punctuation too: "Nettle’s" on the page is "Nettle's" in the outline.
std::string letters_key(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(std::tolower(c)));
    } else if (c == 0xE2 && i + 2 < s.size() &&
               (static_cast<unsigned char>(s[i + 1]) & 0xFE) == 0x80) {
      i += 2;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
      i += 1;
    } else if (c >= 0x80) {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string expand_ligatures(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kLetters = {"ff",  "fi", "fl", "ffi",
                                                               "ffl", "st", "st"};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+FB00 to U+FB06: EF AC 80 to EF AC 86.
    if (static_cast<unsigned char>(text[i]) == 0xEF && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0xAC) {
      const auto low = static_cast<unsigned char>(text[i + 2]);
      if (low >= 0x80 && low <= 0x86) {
        out += kLetters[low - 0x80];
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string PdfLine::text() const {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    out += w.text;
  }
  return out;
}

bool PdfLine::code() const {
  std::size_t mono = 0, all = 0;
  for (const auto& w : words) {
    const std::size_t n = letters(w.text);
    all += n;
    if (w.mono) mono += n;
  }
  if (all == 0)  // a closing brace alone
    return !words.empty() &&
           std::all_of(words.begin(), words.end(), [](const PdfBox& w) { return w.mono; });
  return mono * 10 >= all * 9;
}

bool is_math_font(std::string_view font_name) {
  const std::string f = lower_ascii(font_name);
  static constexpr std::array<std::string_view, 19> kMath = {
      "cmmi", "cmsy", "cmex", "cmbsy", "msam", "msbm", "eufm", "eurm", "eusm",  "rsfs",
      "math", "lmmi", "lmsy", "lmex",  "txmi", "txsy", "pxmi", "pxsy", "stmary"};
  return std::any_of(kMath.begin(), kMath.end(),
                     [&](std::string_view m) { return f.find(m) != std::string::npos; });
}

bool is_mono_font(std::string_view font_name) {
  const std::string f = lower_ascii(font_name);
  static constexpr std::array<std::string_view, 13> kMono = {
      "mono",   "nimbusmon", "courier",     "typewriter",    "cmtt",     "sftt",  "lmtt",
      "consol", "menlo",     "inconsolata", "sourcecodepro", "firacode", "monaco"};
  return std::any_of(kMono.begin(), kMono.end(),
                     [&](std::string_view m) { return f.find(m) != std::string::npos; });
}

namespace {

// Line numbers a review copy prints in the margin: small numbers outside the
// text's left or right edge. Read with their lines they would turn prose
// into a numbered listing.
void drop_margin_numbers(std::vector<PdfBox>& words) {
  const auto number = [](const PdfBox& w) { return is_number(w.text); };
  double lo = 1e9, hi = -1e9;
  std::vector<double> sizes;
  for (const auto& w : words) {
    if (number(w)) continue;
    lo = std::min(lo, w.x);
    hi = std::max(hi, w.x + w.w);
    sizes.push_back(w.font_size);
  }
  if (sizes.size() < 20) return;
  std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(sizes.size() / 2), sizes.end());
  const double size = sizes[sizes.size() / 2];
  const auto in_margin = [&](const PdfBox& w) {
    return number(w) && w.font_size < 0.8 * size && (w.x + w.w < lo - 3 || w.x > hi + 3);
  };
  if (std::count_if(words.begin(), words.end(), in_margin) >= 5) std::erase_if(words, in_margin);
}

}  // namespace

std::vector<PdfLine> build_lines(std::vector<PdfBox> boxes, int page) {
  std::erase_if(boxes, [](const PdfBox& b) { return b.text.empty(); });
  auto words = merge_touching(std::move(boxes));
  drop_margin_numbers(words);
  std::vector<WordBox> geometry;
  geometry.reserve(words.size());
  for (const auto& w : words)
    geometry.push_back({w.x, w.y, w.x + w.w, w.y + w.h,
                        !w.text.empty() && std::all_of(w.text.begin(), w.text.end(), is_digit)});
  std::vector<PdfLine> rows;
  const auto finish = [&](PdfLine& r) {
    if (r.words.empty()) return;
    join_spaced_letters(r);
    join_logo_letters(r);
    join_superscripts(r);
    for (std::size_t k = 1; k < r.words.size(); ++k) {
      const auto& a = r.words[k - 1];
      const auto& b = r.words[k];
      if (b.x - (a.x + a.w) > 2.0 * std::max(1.0, std::max(a.font_size, b.font_size)))
        r.cells = true;
    }
    rows.push_back(std::move(r));
  };
  for (const auto& placed : layout_page(geometry)) {
    const auto fresh = [&] {
      PdfLine r;
      r.page = page;
      r.band = static_cast<int>(placed.band);
      r.column = static_cast<int>(placed.column);
      r.columns = static_cast<int>(placed.columns);
      return r;
    };
    PdfLine r = fresh();
    for (std::size_t id : placed.words) extend(r, words[id]);
    finish(r);
  }
  return rows;
}

std::size_t code_run(const std::vector<PdfLine>& lines, std::size_t from) {
  const auto number = [&](std::size_t i) -> long {
    if (lines[i].words.empty()) return -1;
    const std::string& w = lines[i].words.front().text;
    return is_number(w) ? std::stol(w) : -1;
  };
  std::size_t end = from;
  while (end < lines.size() && lines[end].heading == 0) {
    if (lines[end].code()) {
      ++end;
      continue;
    }
    // A numbered listing: three or more lines opening with 1, 2, 3 …
    std::size_t n = 0;
    for (long first = number(end); first >= 0 && end + n < lines.size() &&
                                   lines[end + n].heading == 0 &&
                                   number(end + n) == first + static_cast<long>(n);)
      ++n;
    if (n < 3) break;
    end += n;
  }
  return end - from;
}

std::string superscript(std::string_view exponent) {
  static constexpr std::array<std::string_view, 10> kDigits = {
      "\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",     "\xE2\x81\xB4",
      "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};
  if (exponent.empty() || exponent.size() > 4) return {};
  std::string out;
  for (std::size_t i = 0; i < exponent.size(); ++i) {
    const char c = exponent[i];
    if (is_digit(c)) {
      out += kDigits[static_cast<std::size_t>(c - '0')];
    } else if (c == '-' && i == 0) {
      out += "\xE2\x81\xBB";
    } else if (exponent.substr(i, 3) == "\xE2\x88\x92" && i == 0) {  // U+2212 minus
      out += "\xE2\x81\xBB";
      i += 2;
    } else {
      return {};
    }
  }
  return out.ends_with("\xE2\x81\xBB") ? std::string() : out;
}

namespace {

bool has_operator(std::string_view t) {
  static constexpr std::array<std::string_view, 16> kOps = {"=",
                                                            "<",
                                                            ">",
                                                            "+",
                                                            "^",
                                                            "\xE2\x88\x92",
                                                            "\xC2\xB7",
                                                            "\xC3\x97",
                                                            "\xE2\x89\xA4",
                                                            "\xE2\x89\xA5",
                                                            "\xE2\x89\xA0",
                                                            "\xE2\x89\xA1",
                                                            "\xE2\x88\x91",
                                                            "\xE2\x88\xAB",
                                                            "\xE2\x86\x92",
                                                            "\xC2\xB1"};
  return std::any_of(kOps.begin(), kOps.end(),
                     [&](std::string_view op) { return t.find(op) != std::string_view::npos; });
}

// "(4)", "(3.2)", "(12a)," set beside a formula → "4", "3.2", "12a".
std::string equation_number(const PdfLine& l) {
  if (l.words.empty()) return {};
  static const std::regex kNumber(R"(\((\d{1,3}(?:\.\d{1,3})*[a-z]?)\)[.,]?)");
  std::smatch m;
  const std::string& w = l.words.back().text;
  // The matcher recurses per repetition: a page's one endless "word" must
  // not reach it.
  if (w.size() > 24) return {};
  return std::regex_match(w, m, kNumber) ? m[1].str() : std::string();
}

bool prose_word(const PdfBox& w);

// Letters and digits, counted in code points: operators, arrows and the
// private glyphs of large brackets are none.
std::size_t name_chars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      n += std::isalnum(c) ? 1 : 0;
      ++i;
      continue;
    }
    std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    std::uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    const bool symbol = cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x2BFF) ||
                        (cp >= 0xE000 && cp <= 0xF8FF);
    n += symbol ? 0 : 1;
  }
  return n;
}

// Its equation number, a piece of a large bracket with an exponent, or a
// stack of indices in smaller type than the formula line above (`above`
// its type size): a line that only makes sense beside the formula lines
// around it.
bool stray_in_formula(const PdfLine& l, double above) {
  if (l.words.size() == 1 && !equation_number(l).empty()) return true;
  if (std::any_of(l.words.begin(), l.words.end(), prose_word)) return false;
  const std::size_t names = name_chars(l.text());
  if (names <= 2) return true;
  // Bracket pieces beside the indices may be set large; the names count.
  double size = 0;
  for (const auto& w : l.words)
    if (name_chars(w.text) > 0) size = std::max(size, w.font_size);
  return names <= 6 && size < 0.8 * above;
}

// A word of running text: three lower-case letters or more, set upright,
// and no operator name ("mod", "deg").
bool prose_word(const PdfBox& w) {
  if (w.math) return false;
  std::string core;
  for (char c : w.text)
    if (!std::ispunct(static_cast<unsigned char>(c))) core.push_back(c);
  if (core.size() < 3 || !std::all_of(core.begin(), core.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) != 0;
      }))
    return false;
  static constexpr std::array<std::string_view, 16> kOperatorNames = {
      "mod", "deg", "log", "lim", "sin", "cos", "tan", "exp",
      "min", "max", "gcd", "det", "dim", "ker", "sup", "inf"};
  return std::find(kOperatorNames.begin(), kOperatorNames.end(), core) == kOperatorNames.end();
}

}  // namespace

// Operator names ("mod", "CRC") are set upright, so a formula may hold more
// upright letters than formula letters; it has no word of running text then.
bool PdfLine::formula() const {
  std::size_t math = 0, all = 0;
  for (const auto& w : words) {
    const std::size_t n = name_chars(w.text);
    all += n;
    // Names in a formula are a letter or two ("x", "v(x)"); whole words in
    // a formula face are markup some writers set that way ("<family>").
    if (w.math && n <= 3) math += n;
    // Typewriter letters belong to code ("<?xml version=").
    if (w.mono && n > 0) return false;
  }
  if (all == 0)
    return !words.empty() &&
           std::all_of(words.begin(), words.end(), [](const PdfBox& w) { return w.math; });
  if (math * 2 >= all) return true;
  return math * 4 >= all && has_operator(text()) &&
         std::none_of(words.begin(), words.end(), prose_word);
}

std::size_t formula_run(const std::vector<PdfLine>& lines, std::size_t from) {
  std::size_t end = from, chars = 0;
  bool op = false;
  while (end < lines.size() && lines[end].heading == 0 &&
         (lines[end].formula() ||
          (end > from && stray_in_formula(lines[end], lines[end - 1].font_size)))) {
    const std::string t = lines[end].text();
    op = op || has_operator(t);
    chars += name_chars(t);
    ++end;
  }
  return op && chars > 4 ? end - from : 0;
}

std::string formula_announcement(const std::vector<PdfLine>& lines, std::size_t from,
                                 std::size_t count) {
  std::vector<std::string> numbers;
  for (std::size_t i = from; i < from + count && i < lines.size(); ++i)
    if (auto n = equation_number(lines[i]); !n.empty()) numbers.push_back(std::move(n));
  if (numbers.empty()) return "Formula.";
  std::string out = numbers.size() == 1 ? "Formula " : "Formulas ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += i + 1 == numbers.size() ? " and " : ", ";
    out += numbers[i];
  }
  return out + ".";
}

std::string furniture_key(std::string_view line_text) {
  std::vector<std::string> tokens;
  std::string cur;
  for (char ch : line_text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c >= 0x80) {
      cur.push_back(ch);
    } else if (!cur.empty()) {
      tokens.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) tokens.push_back(std::move(cur));
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    auto& t = tokens[i];
    // Roman numerals only at either end: inside a line "mix" or "did" are words.
    const bool end = i == 0 || i + 1 == tokens.size();
    if (std::all_of(t.begin(), t.end(), is_digit) || (end && is_roman(t))) t = "#";
    t = lower_ascii(t);
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

namespace {

bool page_number_key(const std::string& k) {
  return k == "#" || k == "page #" || k == "# of #" || k == "page # of #";
}

// Lines that stand at the same place with the very same text on half the
// pages or more, wherever on the page: a sidebar of the document's
// sections, a running head set in the margin. Text that merely repeats (a
// label in the running text) moves with the text around it.
std::size_t drop_repeated_in_place(std::vector<std::vector<PdfLine>>& pages, int min_pages) {
  const auto need =
      std::max<std::size_t>(static_cast<std::size_t>(min_pages), (pages.size() + 1) / 2);
  std::map<std::string, std::vector<std::pair<double, double>>> at;  // key → (top, left) per line
  for (const auto& lines : pages)
    for (const auto& l : lines) at[l.text()].emplace_back(l.top, l.left);
  const auto repeated = [&](const PdfLine& l) {
    const std::string k = l.text();
    if (std::none_of(k.begin(), k.end(), is_alpha)) return false;
    const auto& pos = at[k];
    return static_cast<std::size_t>(std::count_if(pos.begin(), pos.end(), [&](const auto& p) {
             return std::fabs(p.first - l.top) < 3 && std::fabs(p.second - l.left) < 3;
           })) >= need;
  };
  std::size_t dropped = 0;
  for (auto& lines : pages) dropped += static_cast<std::size_t>(std::erase_if(lines, repeated));
  return dropped;
}

}  // namespace

std::size_t drop_furniture(std::vector<std::vector<PdfLine>>& pages) {
  constexpr std::size_t kEdge = 2;  // lines looked at from each edge
  constexpr int kMinPages = 3;
  // Indices of a page's lines from the top down.
  const auto by_top = [](const std::vector<PdfLine>& lines) {
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a].top < lines[b].top; });
    return order;
  };
  // A running head shares its row with the paper's title or authors, set
  // far apart: at the edges such a row is judged piece by piece.
  for (auto& lines : pages) {
    if (lines.empty()) continue;
    double top = lines.front().top, bottom = lines.front().bottom;
    for (const auto& l : lines) {
      top = std::min(top, l.top);
      bottom = std::max(bottom, l.bottom);
    }
    std::vector<PdfLine> split;
    for (auto& l : lines) {
      const bool edge = l.top - top < 2 || bottom - l.bottom < 2;
      if (!edge || !l.cells) {
        split.push_back(std::move(l));
        continue;
      }
      PdfLine piece = l;
      piece.words.clear();
      piece.cells = false;
      for (const auto& w : l.words) {
        const double em = std::max(1.0, w.font_size);
        if (!piece.words.empty() && w.x - piece.right > 2.0 * em) {
          split.push_back(piece);
          piece.words.clear();
        }
        if (piece.words.empty()) piece.left = w.x;
        piece.right = w.x + w.w;
        piece.words.push_back(w);
      }
      split.push_back(std::move(piece));
    }
    lines = std::move(split);
  }
  // (edge, key) → positions on the pages it appears on.
  std::map<std::pair<int, std::string>, std::vector<double>> seen;
  std::vector<std::vector<std::size_t>> orders;
  for (const auto& lines : pages) {
    orders.push_back(by_top(lines));
    const auto& o = orders.back();
    for (std::size_t k = 0; k < o.size() && k < kEdge; ++k)
      seen[{0, furniture_key(lines[o[k]].text())}].push_back(lines[o[k]].top);
    for (std::size_t k = 0; k < o.size() && k < kEdge; ++k) {
      const auto& l = lines[o[o.size() - 1 - k]];
      seen[{1, furniture_key(l.text())}].push_back(l.bottom);
    }
  }
  const auto furniture = [&](int edge, const PdfLine& l) {
    const std::string k = furniture_key(l.text());
    if (page_number_key(k)) return true;
    if (std::none_of(k.begin(), k.end(), is_alpha)) return false;
    const double at = edge == 0 ? l.top : l.bottom;
    const auto& pos = seen[{edge, k}];
    // The same text at the same height of the page.
    return std::count_if(pos.begin(), pos.end(), [&](double p) { return std::fabs(p - at) < 3; }) >=
           kMinPages;
  };
  std::size_t dropped = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    auto& lines = pages[p];
    const auto& o = orders[p];
    std::vector<bool> drop(lines.size(), false);
    // Each edge line on its own: a running head shares its row with the
    // paper's title or authors, each a line of its own here.
    for (std::size_t k = 0; k < o.size() && k < kEdge; ++k)
      if (furniture(0, lines[o[k]])) drop[o[k]] = true;
    for (std::size_t k = 0; k < o.size() && k < kEdge; ++k)
      if (furniture(1, lines[o[o.size() - 1 - k]])) drop[o[o.size() - 1 - k]] = true;
    std::vector<PdfLine> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (drop[i])
        ++dropped;
      else
        kept.push_back(std::move(lines[i]));
    }
    lines = std::move(kept);
  }
  return dropped + drop_repeated_in_place(pages, kMinPages);
}

std::string first_page_title(const std::vector<PdfLine>& lines) {
  std::map<long, std::size_t> chars_at;  // font size in tenths → characters
  for (const auto& l : lines)
    for (const auto& w : l.words) chars_at[std::lround(w.font_size * 10)] += w.text.size();
  if (chars_at.empty()) return {};
  const double body =
      static_cast<double>(std::max_element(chars_at.begin(), chars_at.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; })
                              ->first) /
      10;
  const auto wordy = [](const PdfLine& l) {
    return std::count_if(l.words.begin(), l.words.end(), [](const PdfBox& w) {
             return std::count_if(w.text.begin(), w.text.end(), [](char c) {
                      return std::isalpha(static_cast<unsigned char>(c)) != 0;
                    }) >= 2;
           }) >= 2;
  };
  // It opens the page: within its first lines and the top third of its
  // text (a page that starts inside a manual has a section's heading lower).
  double top = 1e9, bottom = -1e9;
  for (std::size_t i = 0; i < lines.size() && lines[i].page == 1; ++i) {
    top = std::min(top, lines[i].top);
    bottom = std::max(bottom, lines[i].bottom);
  }
  std::size_t best = lines.size(), read = 0;
  for (std::size_t i = 0; i < lines.size() && lines[i].page == 1 && read < 5; ++i) {
    if (lines[i].role == LineRole::Drop) continue;
    ++read;
    if (wordy(lines[i]) && lines[i].top <= top + (bottom - top) / 3 &&
        (best == lines.size() || lines[i].font_size > lines[best].font_size + 0.3))
      best = i;
  }
  if (best == lines.size() || lines[best].font_size < 1.3 * body) return {};
  std::string title = lines[best].text();
  for (std::size_t i = best + 1; i < lines.size() && i < best + 3 && lines[i].page == 1 &&
                                 std::fabs(lines[i].font_size - lines[best].font_size) <= 0.3;
       ++i)
    title += " " + lines[i].text();
  return normalize_space(title);
}

bool is_contents_page(const std::vector<PdfLine>& lines, bool follows_contents) {
  std::size_t n = 0, entries = 0, leaders = 0;
  bool heading = false;
  for (const auto& l : lines) {
    const std::string t = l.text();
    if (letters(t) == 0 && t.find("..") == std::string::npos) continue;
    ++n;
    if (n <= 3) {
      const std::string k = key(t);
      for (std::string_view h : {"contents", "tableofcontents", "briefcontents", "shortcontents",
                                 "listoffigures", "listoftables", "listofexamples"})
        if (k == h) heading = true;
    }
    const bool dots = t.find("...") != std::string::npos || t.find(". . .") != std::string::npos ||
                      t.find("\xE2\x80\xA6") != std::string::npos;
    if (dots) ++leaders;
    const auto ws = words_of(t);
    if (ws.size() >= 2) {
      std::string last = ws.back();
      while (!last.empty() && last.front() == '.') last.erase(last.begin());
      if (is_number(last) || is_roman(last)) ++entries;
    }
  }
  // A short contents page: its heading and a dotted entry or two.
  if (heading && leaders > 0 && entries > 0) return true;
  if (n < 3) return false;
  return entries * 5 >= n * 2 && (heading || follows_contents || leaders * 3 >= n);
}

namespace {

// A contents entry's words without the page number or dot leaders after
// them: "2.1 Method . . . 4" → "21method".
std::string entry_key(const PdfLine& l) {
  auto ws = words_of(l.text());
  while (!ws.empty()) {
    std::string last = ws.back();
    std::erase(last, '.');
    if (!last.empty() && !is_number(last) && !is_roman(last)) break;
    ws.pop_back();
  }
  std::string out;
  for (const auto& w : ws) out += key(w);
  return out;
}

bool contents_title(const PdfLine& l) {
  const std::string k = key(l.text());
  return k == "contents" || k == "tableofcontents";
}

}  // namespace

std::size_t drop_contents_lists(std::vector<PdfLine>& lines) {
  // Where each heading's words stand last, to tell an entry from the
  // heading it names further on.
  // A heading set on two lines is named whole ("Changes from older Ver-" /
  // "sions").
  std::map<std::string, std::size_t> last_at;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].heading == 0) continue;
    std::string k = key(lines[i].text());
    if (letters(k) >= 4) last_at[k] = i;
    if (i + 1 < lines.size() && lines[i + 1].heading == lines[i].heading &&
        lines[i + 1].page == lines[i].page && lines[i + 1].column == lines[i].column) {
      k += key(lines[i + 1].text());
      if (letters(k) >= 4) last_at[k] = i;
    }
  }
  const auto names_later_line = [&](std::size_t i) {
    const std::string k = entry_key(lines[i]);
    if (letters(k) < 4) return false;
    const auto it = last_at.find(k);
    return it != last_at.end() && it->second > i;
  };
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t end = i;
    while (end < lines.size() && lines[end].words.size() <= 12 && names_later_line(end)) ++end;
    const bool titled = i > 0 && contents_title(lines[i - 1]);
    if (end - i >= 3 || (titled && end > i)) {
      if (titled) lines[i - 1].role = LineRole::Drop;
      for (std::size_t k = i; k < end; ++k) {
        lines[k].role = LineRole::Drop;
        lines[k].heading = 0;
      }
      dropped += end - i;
    }
    i = std::max(end, i + 1);
  }
  return dropped;
}

namespace {

// "3.", "A", "B.2", "IV", and the words that name what a label numbers.
bool label_word(std::string_view word) {
  const std::string k = key(word);
  if (k == "chapter" || k == "appendix" || k == "section" || k == "part") return true;
  std::string w(word);
  if (w.starts_with("\xC2\xA7")) w.erase(0, 2);  // "§3."
  while (!w.empty() && (w.back() == '.' || w.back() == ':')) w.pop_back();
  if (w.empty()) return true;
  if (std::all_of(w.begin(), w.end(), [](char c) { return is_digit(c) || c == '.'; })) return true;
  if (w.size() == 1 && std::isupper(static_cast<unsigned char>(w[0]))) return true;
  // "A.1", "B.2.3"
  if (w.size() >= 3 && std::isupper(static_cast<unsigned char>(w[0])) && w[1] == '.' &&
      std::all_of(w.begin() + 2, w.end(), [](char c) { return is_digit(c) || c == '.'; }))
    return true;
  return w.size() <= 4 && is_roman(lower_ascii(w)) && std::all_of(w.begin(), w.end(), [](char c) {
           return std::isupper(static_cast<unsigned char>(c));
         });
}

}  // namespace

std::string bare_title(std::string_view title) {
  const auto ws = words_of(title);
  std::size_t i = 0;
  while (i + 1 < ws.size() && label_word(ws[i])) ++i;
  std::string out;
  for (; i < ws.size(); ++i) out += key(ws[i]);
  return out;
}

bool only_label(std::string_view title) {
  const auto ws = words_of(title);
  return !ws.empty() &&
         std::all_of(ws.begin(), ws.end(), [](const auto& w) { return label_word(w); });
}

bool same_title(std::string_view outline_entry, std::string_view page_text) {
  const std::string a = key(outline_entry);
  if (a.empty()) return false;
  if (a == key(page_text)) return true;
  const std::string b = bare_title(outline_entry);
  return !b.empty() && b == bare_title(page_text);
}

// Marks the lines that carry outline titles. Titles compare without their
// labels, so the entry "A Options" finds the page's "Appendix A Options".
// Every place an entry's title appears is a candidate; the longest run of
// candidates in outline order wins, so one stray match (a running title, a
// cross-reference set on its own line) cannot swallow the chapters after it.
// Returns how many entries were found.
std::size_t mark_outline(std::vector<PdfLine>& lines,
                         const std::vector<std::pair<std::string, int>>& toc) {
  std::vector<std::string> texts(lines.size()), keys(lines.size()), bares(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    texts[i] = lines[i].text();
    keys[i] = key(texts[i]);
    bares[i] = bare_title(texts[i]);
  }
  struct Hit {
    std::size_t entry, line, span;
  };
  std::vector<Hit> hits;
  for (std::size_t e = 0; e < toc.size(); ++e) {
    const std::string& title = toc[e].first;
    const std::string want = key(title);
    const std::string want_bare = bare_title(title);
    if (want.empty()) continue;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (keys[i].empty()) continue;
      // The first line of a heading begins the title, with or without its label.
      if (!want.starts_with(keys[i]) && !(!bares[i].empty() && want_bare.starts_with(bares[i])) &&
          !keys[i].ends_with(want_bare.empty() ? want : want_bare))
        continue;
      // A heading may wrap onto up to three lines.
      std::string joined;
      for (std::size_t k = 0; k < 3 && i + k < lines.size(); ++k) {
        joined += (k > 0 ? " " : "") + texts[i + k];
        if (same_title(title, joined)) {
          hits.push_back({e, i, k + 1});
          break;
        }
        if (key(joined).size() > want.size() + 16) break;
      }
    }
  }
  // Longest chain rising in both outline order and line order. Hits of one
  // entry come latest line first so that a chain takes at most one of them.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.entry != b.entry ? a.entry < b.entry : a.line > b.line;
  });
  std::vector<std::size_t> tails;  // index into hits of the smallest tail per chain length
  std::vector<std::ptrdiff_t> parent(hits.size(), -1);
  for (std::size_t h = 0; h < hits.size(); ++h) {
    const auto pos = std::lower_bound(tails.begin(), tails.end(), hits[h].line,
                                      [&](std::size_t t, std::size_t line) {
                                        return hits[t].line + hits[t].span - 1 < line;
                                      }) -
                     tails.begin();
    if (pos > 0) parent[h] = static_cast<std::ptrdiff_t>(tails[static_cast<std::size_t>(pos) - 1]);
    if (static_cast<std::size_t>(pos) == tails.size())
      tails.push_back(h);
    else
      tails[static_cast<std::size_t>(pos)] = h;
  }
  std::size_t found = 0;
  for (auto h = tails.empty() ? std::ptrdiff_t{-1} : static_cast<std::ptrdiff_t>(tails.back());
       h >= 0; h = parent[static_cast<std::size_t>(h)]) {
    const Hit& hit = hits[static_cast<std::size_t>(h)];
    for (std::size_t j = hit.line; j < hit.line + hit.span; ++j) {
      lines[j].heading = toc[hit.entry].second;
      lines[j].entry = static_cast<int>(hit.entry);
    }
    ++found;
  }
  return found;
}

LineJoin line_join(std::string_view last, std::string_view next) {
  if (last.empty() || next.empty()) return LineJoin::Space;
  const auto url = [](std::string_view w) {
    return w.find("://") != std::string_view::npos || w.starts_with("www.") ||
           (w.find('@') != std::string_view::npos && w.find('.') != std::string_view::npos);
  };
  static constexpr std::string_view kUrlBreaks = "/-._?&=#~%";
  if (url(last) && kUrlBreaks.find(last.back()) != std::string_view::npos &&
      std::isalnum(static_cast<unsigned char>(next.front()))) {
    // A URL ending in a slash may still end before the sentence goes on.
    static constexpr std::array<std::string_view, 14> kWords = {
        "for", "and", "or",   "to",   "in",    "on", "at",
        "the", "is",  "with", "from", "which", "as", "a"};
    const std::string n = lower_ascii(next);
    if (std::find(kWords.begin(), kWords.end(), n) == kWords.end()) return LineJoin::Glue;
  }
  if (last.size() >= 3 && last.back() == '-' && is_alpha(last[last.size() - 2]) &&
      std::islower(static_cast<unsigned char>(next.front())))
    return LineJoin::DropHyphen;
  return LineJoin::Space;
}

namespace {

// "(user-defined," → "user-defined".
std::string_view strip_marks(std::string_view w) {
  while (!w.empty() && !std::isalnum(static_cast<unsigned char>(w.front()))) w.remove_prefix(1);
  while (!w.empty() && !std::isalnum(static_cast<unsigned char>(w.back()))) w.remove_suffix(1);
  return w;
}

}  // namespace

bool url_goes_on(const PdfLine& line, const PdfLine& next) {
  if (line.heading > 0 || next.heading > 0 || line.words.empty() || next.words.empty())
    return false;
  return line_join(line.words.back().text, next.words.front().text) == LineJoin::Glue;
}

std::set<std::string> inline_compounds(const std::vector<PdfLine>& lines) {
  std::set<std::string> out;
  for (const auto& l : lines) {
    // The last word of a line may be one broken there.
    for (std::size_t k = 0; k + 1 < l.words.size(); ++k) {
      const std::string_view w = strip_marks(l.words[k].text);
      const auto dash = w.find('-');
      if (dash == std::string_view::npos || dash == 0 || dash + 1 >= w.size() ||
          !is_alpha(w[dash - 1]) || !is_alpha(w[dash + 1]))
        continue;
      out.insert(lower_ascii(w));
    }
  }
  return out;
}

LineJoin line_join(std::string_view last, std::string_view next,
                   const std::set<std::string>& compounds) {
  const LineJoin join = line_join(last, next);
  if (join != LineJoin::DropHyphen) return join;
  const std::string_view stem = strip_marks(last);
  const std::string whole = lower_ascii(std::string(stem) + "-" + std::string(strip_marks(next)));
  return compounds.contains(whole) ? LineJoin::Glue : join;
}

}  // namespace sonvera::convert::detail
