// Text layers and language tags come from documents: the character rules
// and the model names must take any bytes, and a model name must never be
// more than a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "convert/readers/ocr/languages.hpp"
#include "convert/readers/ocr/letters.hpp"

namespace ocr = sonvera::convert::ocr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  std::size_t steps = 0;
  for (std::size_t i = 0; i < s.size(); ++steps) {
    const std::size_t before = i;
    const char32_t c = ocr::next_char(s, i);
    if (i <= before || i > s.size() || c > 0x10ffff + 0u) std::abort();
  }
  if (steps > s.size()) std::abort();
  (void)ocr::has_letter_or_digit(s);
  const std::string model = ocr::model_for_language(s);
  for (char c : model)
    if (!((c >= 'a' && c <= 'z') || c == '_')) std::abort();
  if (model.size() > 8) std::abort();
  return 0;
}
