// libFuzzer target: plain text and the sentence splitter every kind reaches.
// The splitter's words are the words the budget counts, one for one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/reading/segment.hpp"
#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t words = 0;
  for (const auto& s : convert::split_sentences(text)) {
    fuzz::require(!s.words.empty());
    words += s.words.size();
  }
  fuzz::require(words == convert::detail::count_words(text));
  fuzz::read_as(text, convert::Kind::Txt, "text/plain", "fuzz.txt");
  return 0;
}
