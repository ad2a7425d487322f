/*
 * Checks how page_url and update_settings turn a HostConfig record into the values the host runs
 * with. The tests that change fields work on their own copy of host_config(), so an edit in one
 * cannot reach another.
 */
#include "config.hpp"

#include <gtest/gtest.h>

namespace sonvera {
namespace {

TEST(Config, PageUrlOfTheStartPageIsTheOriginRoot) {
  HostConfig config = host_config();
  // A non-empty dev_url wins over window.page, so it is cleared first to let the origin-based
  // addresses show.
  config.dev_url = "";
  EXPECT_EQ(page_url(config), "sonvera://localhost/");
  config.window.page = "other/page.html";
  EXPECT_EQ(page_url(config), "sonvera://localhost/other/page.html");
  config.dev_url = "http://localhost:5173/";
  EXPECT_EQ(page_url(config), "http://localhost:5173/");
}

TEST(Config, UpdateSettingsFollowTheRecord) {
  HostConfig config = host_config();
  config.updater.endpoint = "";
  EXPECT_TRUE(update_settings(config).endpoints.empty());

  config.updater.endpoint = "https://updates.invalid/desktop-bundles/latest.json";
  config.updater.pubkey = "a2V5";
  const update::UpdateSettings settings = update_settings(config);
  EXPECT_EQ(settings.endpoints,
            std::vector<std::string>{"https://updates.invalid/desktop-bundles/latest.json"});
  EXPECT_EQ(settings.pubkey, "a2V5");
  EXPECT_EQ(settings.current_version, "0.1.4");
  EXPECT_EQ(settings.install_mode, "passive");
  EXPECT_TRUE(settings.installer_args.empty());

  // Switching the updater off must empty the list even though an endpoint is still set above.
  config.updater.active = false;
  EXPECT_TRUE(update_settings(config).endpoints.empty());
}

// Four bytes per pixel: a side of 32 would need 32 * 32 * 4 = 4096 bytes.
TEST(Config, WindowIconIsOneSquareRgbaImage) {
  const HostConfig& config = host_config();
  EXPECT_EQ(config.window_icon_rgba.size(),
            static_cast<std::size_t>(config.window_icon_size * config.window_icon_size * 4));
}

}  // namespace
}  // namespace sonvera
