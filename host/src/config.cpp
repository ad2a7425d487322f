/*
 * Holds the application's constant configuration and derives the first URL and the updater's
 * settings from it. Most values are literals; the development URL, the client folder and the
 * updater's endpoint, key and platform come from build constants. page_url and update_settings
 * read only the configuration passed to them, so they also work on one other than kConfig.
 */
#include "config.hpp"

#include "config_build.hpp"

namespace sonvera {
namespace {

constexpr unsigned char kWindowIcon[] = {
#include "window_icon.inc"
};
// Stops the build unless the included icon is exactly 4096 bytes, which is what window_icon_size =
// 32 promises at four bytes per pixel.
static_assert(sizeof kWindowIcon == 32 * 32 * 4);

// Designated initialisers must follow the order in which the fields are declared, so moving a
// field in the header means moving it here. The icon span refers to kWindowIcon and does not copy
// it.
const HostConfig kConfig{
    .product_name = "Sonvera App",
    .version = "0.1.4",
    .identifier = "com.sonvera.app",
    .window =
        {
            .label = "main",
            .title = "Sonvera",
            .page = "index.html",
            .width = 800,
            .height = 600,
            .x = std::nullopt,
            .y = std::nullopt,
            .center = false,
            .min_width = std::nullopt,
            .min_height = std::nullopt,
            .max_width = std::nullopt,
            .max_height = std::nullopt,
            .resizable = true,
            .maximizable = true,
            .minimizable = true,
            .closable = true,
            .fullscreen = false,
            .maximized = false,
            .visible = true,
            .focus = true,
            .decorations = true,
            .transparent = false,
            .always_on_top = false,
            .content_protected = false,
            .skip_taskbar = false,
            .theme = Theme::FollowSystem,
            .user_agent = "",
            .file_drop = true,
        },
    .window_icon_rgba = kWindowIcon,
    .window_icon_size = 32,
    .executable_icon_sizes = {16, 24, 32, 48, 64, 256},
    .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"},
    .scheme = "sonvera",
    .origin = "sonvera://localhost",
    .dev_url = build::kDevUrl,
    .client_dist = build::kClientDist,
    .engine_arguments = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection",
    .security =
        {
            .content_security_policy = std::nullopt,
            .freeze_prototype = false,
        },
    .updater =
        {
            .active = true,
            .built_in_dialogs = true,
            .endpoint = build::kUpdateEndpoint,
            .pubkey = build::kUpdatePubkey,
            .platform = build::kUpdatePlatform,
            .target = "linux",
            .arch = "x86_64",
            .install_mode = "passive",
        },
};

}  // namespace

const HostConfig& host_config() { return kConfig; }

std::string page_url(const HostConfig& config) {
  if (!config.dev_url.empty()) return std::string(config.dev_url);
  if (config.window.page == "index.html") return std::string(config.origin) + "/";
  return std::string(config.origin) + "/" + std::string(config.window.page);
}

update::UpdateSettings update_settings(const HostConfig& config) {
  update::UpdateSettings settings;
  // An inactive updater or an empty endpoint leaves the endpoint list empty, while the other
  // settings are still filled in.
  if (config.updater.active && !config.updater.endpoint.empty())
    settings.endpoints.emplace_back(config.updater.endpoint);
  settings.pubkey = config.updater.pubkey;
  settings.platform = config.updater.platform;
  settings.current_version = config.version;
  settings.target = config.updater.target;
  settings.arch = config.updater.arch;
  settings.install_mode = config.updater.install_mode;
  return settings;
}

}  // namespace sonvera
