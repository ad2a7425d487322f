#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/table.hpp"
#include "bytes.hpp"

namespace sonvera::assets {

// The path of a request URL of the page's origin: query and fragment cut,
// origin removed, one trailing "/" removed, percent-decoded, "index.html"
// when empty, leading "/" dropped. A foreign URL gives "index.html".
std::string request_path(std::string_view url, std::string_view origin);

// "/" plus the path's components; "/" and "\" both separate and empty
// components vanish.
std::string path_to_key(std::string_view path);

struct AssetResponse {
  int status = 200;
  std::string served_key;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

using LogLine = std::function<void(std::string_view)>;

// Answers one request of the page's origin from the table. A missing key
// is announced once through `log` and falls back to {path}.html, then
// {path}/index.html, then /index.html. Nothing at all: no response.
// Method and request headers play no part (a Range request gets it all).
std::optional<AssetResponse> handle_asset_request(const AssetTable& table, std::string_view url,
                                                  std::string_view origin, const LogLine& log);

}  // namespace sonvera::assets
