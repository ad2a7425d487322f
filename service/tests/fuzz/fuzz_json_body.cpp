// libFuzzer target: any request body is either refused with InvalidInput or
// yields a JSON object no deeper than the bound, which can be written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/validate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonvera::http;
  std::string_view body(reinterpret_cast<const char*>(data), size);
  try {
    Json j = parse_object(body);
    if (!j.is_object()) std::abort();
    std::string again = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (nesting_depth(again) > kMaxJsonDepth) std::abort();
  } catch (const InvalidInput&) {
  }
  return 0;
}
