// Sentence and word splitting, and the spoken form of a word.
#include "convert/reading/segment.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "convert/reading/spoken_marks.hpp"
#include "convert/text.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;
using detail::space_length;

// Letters or digits anywhere in the token. Non-ASCII code points count as
// letters except punctuation and symbol blocks (dashes, bullets, arrows, …).
bool has_alnum(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (std::isalnum(c)) return true;
      ++i;
      continue;
    }
    unsigned cp = 0;
    std::size_t n = 1;
    if ((c & 0xE0) == 0xC0)
      cp = c & 0x1F, n = 2;
    else if ((c & 0xF0) == 0xE0)
      cp = c & 0x0F, n = 3;
    else if ((c & 0xF8) == 0xF0)
      cp = c & 0x07, n = 4;
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    const bool symbol = cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x2BFF) ||
                        (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
                        (cp >= 0xFF00 && cp <= 0xFF0F);
    if (!symbol) return true;
  }
  return false;
}

// Opening and closing marks that may wrap a word: quotes, brackets.
constexpr std::array<std::string_view, 12> kWrapMarks = {
    "\"",           "'",           ")", "]", "}", "(", "[", "{", "\xE2\x80\x9D", "\xE2\x80\x99",
    "\xE2\x80\x9C", "\xE2\x80\x98"};

std::string_view strip_wrapping(std::string_view w) {
  bool changed = true;
  while (changed && !w.empty()) {
    changed = false;
    for (auto m : kWrapMarks) {
      if (w.size() >= m.size() && w.substr(w.size() - m.size()) == m) {
        w.remove_suffix(m.size());
        changed = true;
      }
      if (w.size() >= m.size() && w.substr(0, m.size()) == m) {
        w.remove_prefix(m.size());
        changed = true;
      }
    }
  }
  return w;
}

// Titles and Latin shorthands that are followed by more of the same sentence.
constexpr std::array<std::string_view, 32> kNeverFinal = {
    "mr.",   "mrs.", "ms.",  "dr.",  "prof.", "st.",     "sr.",  "jr.",   "rev.",  "gen.", "col.",
    "capt.", "lt.",  "sgt.", "e.g.", "i.e.",  "cf.",     "vs.",  "fig.",  "figs.", "eq.",  "eqs.",
    "vol.",  "pp.",  "p.",   "ch.",  "sec.",  "approx.", "ref.", "refs.", "mt.",   "viz."};
// "No. 5" continues, "I said no. Then" ends.
constexpr std::array<std::string_view, 2> kBeforeNumber = {"no.", "nos."};
bool in_list(std::string_view w, const auto& list) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

// Ends in sentence-final punctuation, possibly followed by closing marks.
bool ends_sentence_mark(std::string_view token) {
  std::string_view w = token;
  bool changed = true;
  while (changed && !w.empty()) {
    changed = false;
    for (auto m : {std::string_view("\""), std::string_view("'"), std::string_view(")"),
                   std::string_view("]"), std::string_view("\xE2\x80\x9D"),
                   std::string_view("\xE2\x80\x99")}) {
      if (w.size() >= m.size() && w.substr(w.size() - m.size()) == m) {
        w.remove_suffix(m.size());
        changed = true;
      }
    }
  }
  if (w.empty()) return false;
  const char c = w.back();
  if (c == '.' || c == '!' || c == '?') return true;
  return w.size() >= 3 && w.substr(w.size() - 3) == "\xE2\x80\xA6";  // …
}

bool starts_sentence(std::string_view token) {
  // Opening marks may precede the first letter.
  std::size_t i = 0;
  while (i < token.size()) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c == '"' || c == '\'' || c == '(' || c == '[') {
      ++i;
      continue;
    }
    if (c == 0xE2 && i + 2 < token.size() && static_cast<unsigned char>(token[i + 1]) == 0x80) {
      i += 3;  // curly quotes
      continue;
    }
    break;
  }
  if (i >= token.size()) return false;
  const auto c = static_cast<unsigned char>(token[i]);
  if (std::isupper(c) || std::isdigit(c)) return true;
  return c >= 0xC0;  // non-ASCII letters: no case test here, accept
}

// "1.", "2.1.", "IV." opening a heading or a list item: its number, not a sentence.
bool is_heading_number(std::string_view w) {
  if (w.size() < 2 || w.back() != '.') return false;
  w.remove_suffix(1);
  if (std::isdigit(static_cast<unsigned char>(w.front()))) {
    std::size_t digits = 0;
    for (char c : w) {
      if (c == '.')
        digits = 0;
      else if (!std::isdigit(static_cast<unsigned char>(c)) || ++digits > 3)
        return false;
    }
    return true;
  }
  return w.size() <= 4 && w.find_first_not_of("IVXLC") == std::string_view::npos;
}

// A capitalised word cut short with a full stop, as journal names are
// ("Comput. Commun. Rev.").
bool is_abbreviation(std::string_view w) {
  while (!w.empty() && (w.back() == ',' || w.back() == ';' || w.back() == ':')) w.remove_suffix(1);
  if (w.size() < 3 || w.size() > 8 || w.back() != '.') return false;
  if (!std::isupper(static_cast<unsigned char>(w.front()))) return false;
  return std::all_of(w.begin() + 1, w.end() - 1,
                     [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
}

bool is_boundary(const Sentence& current, const std::string_view* next) {
  const std::string_view token = current.words.back().text;
  if (!ends_sentence_mark(token)) return false;
  if (next == nullptr) return true;
  const std::string_view stripped = strip_wrapping(token);
  if (current.words.size() == 1 && is_heading_number(stripped)) return false;
  // Inside a run of abbreviations, and at its end before a volume or page number.
  if (is_abbreviation(stripped)) {
    if (is_abbreviation(strip_wrapping(*next))) return false;
    const bool after_abbreviation =
        current.words.size() >= 2 &&
        is_abbreviation(strip_wrapping(current.words[current.words.size() - 2].text));
    if (after_abbreviation && !next->empty() &&
        std::isdigit(static_cast<unsigned char>((*next)[0])))
      return false;
  }
  const std::string core = lower_ascii(stripped);
  if (in_list(core, kNeverFinal)) return false;
  if (in_list(core, kBeforeNumber) && !next->empty() &&
      std::isdigit(static_cast<unsigned char>((*next)[0])))
    return false;
  // An initial ("J. Smith") continues the sentence.
  if (stripped.size() == 2 && std::isupper(static_cast<unsigned char>(stripped[0])) &&
      stripped[1] == '.')
    return false;
  // Otherwise a sentence ends only where the next one visibly starts; this
  // keeps "3 p.m. and", "etc. and" and "?" he asked" together.
  return starts_sentence(*next);
}

// The runs of a text between white space, one at a time, as views into it:
// a paragraph costs no copy of its tokens, however many marks it holds.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // False at the end of the text.
  bool next(std::string_view& token, std::size_t& offset) {
    while (i_ < text_.size()) {
      if (const std::size_t len = space_length(text_, i_); len > 0) {
        i_ += len;
        continue;
      }
      offset = i_;
      while (i_ < text_.size() && space_length(text_, i_) == 0) ++i_;
      token = text_.substr(offset, i_ - offset);
      return true;
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// The page of each word in turn: words come in text order, so the change
// points are walked once for the whole paragraph.
class PageCursor {
 public:
  PageCursor(int page, const std::vector<std::pair<std::size_t, int>>& pages)
      : page_(page), pages_(pages) {}
  int at(std::size_t offset) {
    while (next_ < pages_.size() && pages_[next_].first <= offset) page_ = pages_[next_++].second;
    return page_;
  }

 private:
  int page_;
  const std::vector<std::pair<std::size_t, int>>& pages_;
  std::size_t next_ = 0;
};

}  // namespace

namespace detail {

std::string spoken_exponent(std::string_view word) {
  // Superscript digits and minus, each as its UTF-8 bytes, and what they stand for.
  struct Sup {
    std::string_view bytes;
    char plain;
  };
  static constexpr std::array<Sup, 11> kSup = {{{"\xE2\x81\xB0", '0'},
                                                {"\xC2\xB9", '1'},
                                                {"\xC2\xB2", '2'},
                                                {"\xC2\xB3", '3'},
                                                {"\xE2\x81\xB4", '4'},
                                                {"\xE2\x81\xB5", '5'},
                                                {"\xE2\x81\xB6", '6'},
                                                {"\xE2\x81\xB7", '7'},
                                                {"\xE2\x81\xB8", '8'},
                                                {"\xE2\x81\xB9", '9'},
                                                {"\xE2\x81\xBB", '-'}}};
  std::size_t end = word.size();
  while (end > 0 && std::string_view(".,;:!?)]").find(word[end - 1]) != std::string_view::npos)
    --end;
  const std::string_view tail = word.substr(end);
  std::string_view rest = word.substr(0, end);
  if (rest.size() > 3 && rest.ends_with("\xE2\x80\xB2"))  // U+2032 prime
    return std::string(rest.substr(0, rest.size() - 3)) + " prime" + std::string(tail);
  std::string exponent;
  for (bool found = true; found;) {
    found = false;
    for (const auto& sup : kSup) {
      if (rest.ends_with(sup.bytes)) {
        exponent.insert(exponent.begin(), sup.plain);
        rest.remove_suffix(sup.bytes.size());
        found = true;
        break;
      }
    }
  }
  if (exponent.empty() || rest.empty()) return {};
  std::string out(rest);
  // Raised over a name ("x", "486662x"), a number or a bracket it is a
  // power; over anything else ("supported", "CRC-128") a footnote's mark,
  // which is not read out.
  std::string_view base = rest;
  for (bool sign = true; sign;) {
    sign = base.starts_with('(') || base.starts_with('-') || base.starts_with("\xE2\x88\x92");
    if (sign) base.remove_prefix(base.starts_with('\xE2') ? 3 : 1);
  }
  std::size_t digits = 0;
  while (digits < base.size() && std::isdigit(static_cast<unsigned char>(base[digits]))) ++digits;
  const std::string_view after = base.substr(digits);
  const bool power = base.ends_with(')') || (digits > 0 && after.empty()) ||
                     (after.size() == 1 && std::isalpha(static_cast<unsigned char>(after[0])));
  if (power) {
    if (exponent == "2")
      out += " squared";
    else if (exponent == "3")
      out += " cubed";
    else
      out +=
          " to the power " + (exponent.front() == '-' ? "minus " + exponent.substr(1) : exponent);
  }
  return out + std::string(tail);
}

std::size_t count_words(std::string_view text) {
  Tokens tokens(text);
  std::string_view tok;
  std::size_t at = 0;
  std::size_t n = 0;
  while (tokens.next(tok, at))
    if (has_alnum(tok)) ++n;
  return n;
}

std::vector<Sentence> split_sentences_paged(std::string_view text, int page,
                                            const std::vector<std::pair<std::size_t, int>>& pages) {
  std::vector<Sentence> out;
  Sentence current;
  std::string pending_prefix;  // marks before the first word of a sentence
  PageCursor page_of(page, pages);
  Tokens tokens(text);
  // The first word after the current token, from a second walk that only
  // moves forward: a long run of marks is walked twice in all, not once
  // for each mark in it.
  Tokens ahead(text);
  std::string_view next_word;
  std::size_t next_at = 0;
  bool more_words = true;
  std::string_view tok;
  std::size_t at = 0;
  while (tokens.next(tok, at)) {
    if (!has_alnum(tok)) {
      // Dashes, bullets and stray marks ride along with a neighbouring word.
      if (!current.words.empty()) {
        current.words.back().text += ' ';
        current.words.back().text += tok;
      } else {
        pending_prefix += tok;
        pending_prefix += ' ';
      }
    } else {
      Word w{pending_prefix + std::string(tok), page_of.at(at)};
      pending_prefix.clear();
      current.words.push_back(std::move(w));
    }
    // Stray marks between sentences belong to the next one; look past them.
    while (more_words && (next_word.empty() || next_at <= at)) {
      more_words = ahead.next(next_word, next_at);
      if (more_words && !has_alnum(next_word)) next_word = {};
    }
    const std::string_view* next = more_words ? &next_word : nullptr;
    if (!current.words.empty() && is_boundary(current, next)) {
      out.push_back(std::move(current));
      current = {};
    }
  }
  if (!current.words.empty()) out.push_back(std::move(current));
  return out;
}

std::string speech_form(std::string_view shown, bool last_in_sentence) {
  // Stray marks ride along after a space ("Silva³ ,"): the word before them
  // is the one to speak.
  if (const auto space = shown.find(' '); space != std::string_view::npos && space > 0) {
    const std::string head = speech_form(shown.substr(0, space), false);
    const std::string rest = spoken_glyphs(shown.substr(space + 1));
    return head.empty() ? rest : rest.empty() ? head : head + " " + rest;
  }
  const std::string plain = spoken_glyphs(without_citation_marks(shown));
  if (plain.empty()) return {};
  const std::string_view word_in = plain;
  const std::string with_powers = spoken_exponent(word_in);
  const std::string_view word = with_powers.empty() ? word_in : std::string_view(with_powers);
  const std::string core = lower_ascii(strip_wrapping(word));
  struct Expansion {
    std::string_view abbr, spoken;
  };
  static constexpr std::array<Expansion, 14> kSpoken = {{{"e.g.", "for example"},
                                                         {"i.e.", "that is"},
                                                         {"etc.", "etcetera"},
                                                         {"cf.", "compare"},
                                                         {"vs.", "versus"},
                                                         {"mr.", "mister"},
                                                         {"mrs.", "missus"},
                                                         {"dr.", "doctor"},
                                                         {"prof.", "professor"},
                                                         {"fig.", "figure"},
                                                         {"figs.", "figures"},
                                                         {"eq.", "equation"},
                                                         {"approx.", "approximately"},
                                                         {"al.", "al"}}};
  for (const auto& e : kSpoken) {
    if (core == e.abbr) return std::string(e.spoken) + (last_in_sentence ? "." : "");
  }
  if (last_in_sentence) return std::string(word);
  // Inside a sentence a trailing full stop would make the engine pause as if
  // the sentence ended ("J. Smith", "U.S. law").
  std::string out(word);
  if (!out.empty() && out.back() == '.' && core.size() <= 6) out.pop_back();
  return out;
}

}  // namespace detail

std::string spoken_word(std::string_view word, bool last_in_sentence) {
  return detail::speech_form(word, last_in_sentence);
}

std::vector<Sentence> split_sentences(std::string_view paragraph_text, int page) {
  return detail::split_sentences_paged(paragraph_text, page, {});
}

}  // namespace sonvera::convert
