#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvera::shell {

// What the window does with a navigation of its page.
enum class Navigation {
  stay,       // the app's own origin (and its blob:, about: and data: documents)
  to_system,  // an outside address: the desktop's handler opens it, the app stays
  refuse,     // a scheme the desktop must not be handed from a page
};

// The origin ("scheme://host[:port]", lower case) of an absolute URL, or
// nothing when it has no authority.
std::optional<std::string> url_origin(std::string_view url);

Navigation choose_navigation(std::string_view url, std::string_view own_origin);

// The command that hands `url` to the desktop's URI handler.
std::vector<std::string> system_open_command(std::string_view url);

}  // namespace sonvera::shell
