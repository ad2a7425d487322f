#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonvera::update {

struct Base64Decode {
  std::optional<std::string> bytes;
  std::string error;  // set when bytes is empty
};

// Standard alphabet. Padding may be omitted; anything else outside the
// alphabet (whitespace included) is an error naming the offset.
Base64Decode decode_base64(std::string_view text);

}  // namespace sonvera::update
