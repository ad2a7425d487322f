/*
 * Turns a request URL into a table key and the content found there into a response.
 * handle_asset_request runs request_path, then path_to_key, and looks the key up; on a miss it
 * tries the fallback keys in order. The decoded path stays in use after a fallback, for the log
 * line and the content type, while served_key names the row that answered.
 */
#include "assets/request.hpp"

#include "assets/content_type.hpp"
#include "assets/text.hpp"

namespace sonvera::assets {

std::string request_path(std::string_view url, std::string_view origin) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path;
  if (url.starts_with(origin)) path = url.substr(origin.size());
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.empty()) return "index.html";
  decoded.erase(0, 1);
  return decoded;
}

std::string path_to_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  // Example: "a//b\c" becomes "/a/b/c". A "." or ".." component is kept as ordinary text.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      key.push_back('/');
      key.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  if (key.empty()) key = "/";
  return key;
}

std::optional<AssetResponse> handle_asset_request(const AssetTable& table, std::string_view url,
                                                  std::string_view origin, const LogLine& log) {
  const std::string path = request_path(url, origin);
  std::string key = path_to_key(path);
  std::optional<Bytes> content = table.lookup(key);
  if (!content) {
    if (log) {
      const std::string shown = escape_for_log(path);
      log("Asset `" + shown + "` not found; fallback to " + shown + ".html");
    }
    // For "docs" this tries "/docs.html", "/docs/index.html" and "/index.html".
    for (std::string candidate : {path_to_key(path + ".html"), path_to_key(path + "/index.html"),
                                  std::string("/index.html")}) {
      content = table.lookup(candidate);
      if (content) {
        key = std::move(candidate);
        break;
      }
    }
  }
  if (!content) return std::nullopt;

  // Only HTML is repaired; other files go out byte for byte.
  if (key.ends_with(".html") && !is_valid_utf8(content->view())) {
    const std::string text = utf8_lossy(content->view());
    Bytes repaired(text.size());
    repaired.append(text.data(), text.size());
    content = std::move(repaired);
  }

  AssetResponse response;
  // Must run before `content` is moved into the body below.
  response.content_type = content_type_for(path, {content->data(), content->size()});
  response.headers.emplace_back("Content-Type", response.content_type);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  response.served_key = std::move(key);
  response.body = std::move(*content);
  return response;
}

}  // namespace sonvera::assets
