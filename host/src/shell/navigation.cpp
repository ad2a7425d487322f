#include "shell/navigation.hpp"

#include <array>

namespace sonvera::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The scheme of an absolute URL in lower case; empty when there is none.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(url[0])) return {};
  for (char c : url.substr(0, colon)) {
    const bool ok = is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return {};
  }
  return lower(url.substr(0, colon));
}

// Only addresses a browser or mail program opens: other schemes name local
// files or start arbitrary handlers, which no page link may do.
constexpr std::array<std::string_view, 3> kSystemSchemes = {"http", "https", "mailto"};

}  // namespace

std::optional<std::string> url_origin(std::string_view url) {
  const std::string scheme = scheme_of(url);
  if (scheme.empty()) return std::nullopt;
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // Credentials are not part of the origin.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.empty()) return std::nullopt;
  return scheme + "://" + lower(authority);
}

Navigation choose_navigation(std::string_view url, std::string_view own_origin) {
  const std::string scheme = scheme_of(url);
  if (scheme == "about" || scheme == "data") return Navigation::stay;
  if (scheme == "blob") {
    // A blob: address carries the origin that made it.
    const auto inner = url_origin(url.substr(5));
    return inner && *inner == lower(own_origin) ? Navigation::stay : Navigation::refuse;
  }
  if (const auto origin = url_origin(url); origin && *origin == lower(own_origin))
    return Navigation::stay;
  for (std::string_view allowed : kSystemSchemes)
    if (scheme == allowed) return Navigation::to_system;
  return Navigation::refuse;
}

std::vector<std::string> system_open_command(std::string_view url) {
  return {"xdg-open", std::string(url)};
}

}  // namespace sonvera::shell
