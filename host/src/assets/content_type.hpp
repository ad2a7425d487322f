#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sonvera::assets {

// Type recognised from the first bytes of a file, if any.
std::optional<std::string_view> sniff_signature(std::span<const unsigned char> content);

// Type from the text after the path's last "." ("text/html" when unknown).
std::string_view type_for_extension(std::string_view path);

// The Content-Type of a response: the signature first (never for ".svg",
// and a sniffed "text/plain" does not count), then the extension.
std::string_view content_type_for(std::string_view request_path,
                                  std::span<const unsigned char> content);

}  // namespace sonvera::assets
