#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "update/flow.hpp"

namespace sonvera {

enum class Theme { FollowSystem, Light, Dark };

struct WindowConfig {
  std::string_view label;
  std::string_view title;  // fixed: the page's own title never replaces it
  std::string_view page;   // a bundle path; "index.html" means the origin's root
  int width;               // inner size, logical pixels
  int height;
  std::optional<int> x, y;  // none: the window manager places it
  bool center;
  std::optional<int> min_width, min_height, max_width, max_height;
  bool resizable, maximizable, minimizable, closable;
  bool fullscreen, maximized;
  bool visible, focus;
  bool decorations, transparent;
  bool always_on_top, content_protected, skip_taskbar;
  Theme theme;
  std::string_view user_agent;  // empty: the web view's default
  bool file_drop;               // the host owns files dragged onto the window
};

struct SecurityConfig {
  std::optional<std::string_view> content_security_policy;  // none configured
  bool freeze_prototype;
};

struct UpdaterConfig {
  bool active;
  bool built_in_dialogs;
  std::string_view endpoint;  // empty: no check at all
  std::string_view pubkey;    // Base64 of the minisign public-key file
  std::string_view platform;  // key of the manifest's `platforms`
  std::string_view target;
  std::string_view arch;
  std::string_view install_mode;
};

struct HostConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the web-view profile folder

  WindowConfig window;

  // 32x32 RGBA, row by row (4096 bytes).
  std::span<const unsigned char> window_icon_rgba;
  int window_icon_size;
  std::array<int, 6> executable_icon_sizes;
  std::array<std::string_view, 5> bundle_icons;

  std::string_view scheme;  // the page's origin is scheme://host
  std::string_view origin;
  std::string_view dev_url;  // set only in a development build
  std::string_view client_dist;
  // Extra browser arguments for engines that take them (WebView2); the GTK
  // backend has no counterpart.
  std::string_view engine_arguments;

  SecurityConfig security;
  UpdaterConfig updater;
};

// The one configuration of this build; constant for the whole process.
const HostConfig& host_config();

// URL of the first navigation: the dev server in a development build, else
// the origin's root for "index.html" and origin + "/" + page otherwise.
std::string page_url(const HostConfig& config);

// Settings the updater runs with.
update::UpdateSettings update_settings(const HostConfig& config);

}  // namespace sonvera
