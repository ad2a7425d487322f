#include "convert/readers/ocr/letters.hpp"

#include <cctype>

namespace sonvera::convert::ocr {

char32_t next_char(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int extra = b >= 0xf5 ? -1 : b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc2 ? 1 : -1;
  if (extra < 0 || i + extra > s.size()) return 0xfffd;
  char32_t c = b & (0x3f >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i]);
    if ((n & 0xc0) != 0x80) return 0xfffd;
    c = (c << 6) | (n & 0x3f);
    ++i;
  }
  // Overlong forms, surrogates and code points past Unicode's end are no
  // characters.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return 0xfffd;
  return c;
}

bool is_garble(char32_t c) {
  return c == 0xfffd || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
         (c >= 0x7f && c < 0xa0) || (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000;
}

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0;
  if (is_garble(c)) return false;
  // Latin-1 signs and marks, general punctuation to miscellaneous symbols
  // and arrows, CJK punctuation, full-width ASCII marks: no letters there.
  if (c < 0xc0 || c == 0xd7 || c == 0xf7) return false;
  if (c >= 0x2000 && c <= 0x2bff) return false;
  if (c >= 0x3000 && c <= 0x303f) return false;
  if (c >= 0xff00 && c <= 0xff0f) return false;
  return true;
}

bool has_letter_or_digit(std::string_view s) {
  for (std::size_t i = 0; i < s.size();)
    if (is_letter_or_digit(next_char(s, i))) return true;
  return false;
}

}  // namespace sonvera::convert::ocr
