// libFuzzer target: the HTML reader (web pages, and what e-books and mail
// are read through).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  fuzz::read_as(page, convert::Kind::Html, "text/html", "fuzz.html");
  return 0;
}
