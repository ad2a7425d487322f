#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonvera::shell {

// Names of the host's file-drop events; the page listens to none of them.
inline constexpr std::string_view kFileDropEvent = "file-drop";
inline constexpr std::string_view kFileDropHoverEvent = "file-drop-hover";
inline constexpr std::string_view kFileDropCancelledEvent = "file-drop-cancelled";

// A JSON string literal (also a valid JavaScript string literal, since
// control characters, quotes and backslashes are escaped; U+2028/9 are
// legal in JavaScript strings since ES2019).
std::string json_string(std::string_view text);
std::string json_string_array(const std::vector<std::string>& items);
// {"paths":[...]}
std::string file_drop_payload(const std::vector<std::string>& paths);

// Script that dispatches CustomEvent(name) with the parsed payload as detail.
std::string event_dispatch_script(std::string_view name, std::string_view json_payload);

}  // namespace sonvera::shell
