/*
 * Pins down how an address is sorted: kept in the window, passed to the system or refused. Tables
 * of addresses run through choose_navigation, whose second argument is the page's own origin, and
 * url_origin is checked by itself with addresses that have no origin among its rows. The last test
 * covers the command that hands an outside address to the system.
 */
#include "shell/navigation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonvera::shell {
namespace {

constexpr const char* kOwn = "sonvera://localhost";

TEST(Navigation, OwnOriginStaysOutsideAddressesGoToTheSystemOthersAreRefused) {
  const struct {
    const char* url;
    Navigation expected;
  } cases[] = {
      {"sonvera://localhost/", Navigation::stay},
      {"sonvera://localhost", Navigation::stay},
      {"sonvera://LOCALHOST/readalong/7/3?x=1#w", Navigation::stay},
      {"SONVERA://localhost/home", Navigation::stay},
      {"blob:sonvera://localhost/5f0c-11", Navigation::stay},
      {"about:blank", Navigation::stay},
      {"data:text/html,hi", Navigation::stay},
      {"https://sonvera.app/reset-password", Navigation::to_system},
      {"http://127.0.0.1:8787/", Navigation::to_system},
      {"HTTPS://example.com", Navigation::to_system},
      {"mailto:support@sonvera.app", Navigation::to_system},
      // Look-alikes of the own origin are somewhere else.
      {"sonvera://localhost.example.com/", Navigation::refuse},
      {"sonvera://localhost:81/", Navigation::refuse},
      {"https://localhost/", Navigation::to_system},
      {"blob:https://example.com/5f0c", Navigation::refuse},
      {"file:///etc/passwd", Navigation::refuse},
      {"javascript:alert(1)", Navigation::refuse},
      {"smb://server/share", Navigation::refuse},
      {"x-unknown-handler:run", Navigation::refuse},
      {"", Navigation::refuse},
      {"/relative/path", Navigation::refuse},
      {"-h", Navigation::refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_navigation(c.url, kOwn), c.expected) << c.url;
}

// The port is part of the origin, so 5174 is a different site from 5173 and is treated like an
// outside http address.
TEST(Navigation, ADevelopmentPageOwnsItsServersOrigin) {
  EXPECT_EQ(choose_navigation("http://localhost:5173/home", "http://localhost:5173"),
            Navigation::stay);
  EXPECT_EQ(choose_navigation("http://localhost:5174/home", "http://localhost:5173"),
            Navigation::to_system);
}

// An origin is lower-cased, keeps an explicit port and drops user name and password; without a
// host there is none.
TEST(Navigation, OriginsOfUrls) {
  const struct {
    const char* url;
    std::optional<std::string> origin;
  } cases[] = {
      {"sonvera://localhost/", "sonvera://localhost"},
      {"HTTP://User:pw@Example.COM:8080/a?b#c", "http://example.com:8080"},
      {"https://example.com?q", "https://example.com"},
      {"mailto:a@b", std::nullopt},
      {"https:///nohost", std::nullopt},
      {"no-scheme", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(url_origin(c.url), c.origin) << c.url;
}

// The space, semicolon and "$(" must arrive unchanged inside one argument, with no splitting or
// quoting.
TEST(Navigation, TheSystemGetsTheAddressAsOneArgument) {
  const std::string url = "https://example.com/a b;$(rm -rf ~)";
  EXPECT_EQ(system_open_command(url), (std::vector<std::string>{"xdg-open", url}));
}

}  // namespace
}  // namespace sonvera::shell
