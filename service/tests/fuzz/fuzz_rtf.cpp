// libFuzzer target: the RTF reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera;
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  // Input whose bytes show another kind is skipped, and a ConvertError counts as a proper refusal,
  // not a finding.
  fuzz::read_as(rtf, convert::Kind::Rtf, "application/rtf", "fuzz.rtf");
  return 0;
}
