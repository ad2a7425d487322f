#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonvera::shell {

// Events telling the page where a download went, so it can name the file.
inline constexpr std::string_view kDownloadFinishedEvent = "download-finished";
inline constexpr std::string_view kDownloadFailedEvent = "download-failed";

// A name the page suggested, reduced to one plain file name: no folders, no
// control characters, no leading dots; "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// "name.txt" → "name (n).txt"; n == 0 gives the name itself.
std::string numbered_name(std::string_view name, int n);

// Creates `folder` when missing and reserves a new, empty file in it named
// after `suggested`, numbered when the name is taken, so an existing file is
// never overwritten. The full path, or nothing when no file can be created.
std::optional<std::string> reserve_download_path(const std::string& folder,
                                                 std::string_view suggested);

// {"name":"…","path":"…"}
std::string download_payload(std::string_view name, std::string_view path);

}  // namespace sonvera::shell
