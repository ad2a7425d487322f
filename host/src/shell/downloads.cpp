/*
 * Turns a page-suggested file name into a path that a download may write to. The suggestion is
 * first cleaned into one plain name, then numbered variants are tried in the target folder until
 * one can be created, which leaves an empty file holding the name. Folder errors and running out
 * of numbers come back as an empty optional, not as exceptions.
 */
#include "shell/downloads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "shell/events.hpp"

namespace sonvera::shell {

std::string safe_download_name(std::string_view suggested) {
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name.push_back(c);
  }
  // A leading dot would hide the file; "." and ".." are not files at all.
  const auto first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // File names are limited to 255 bytes; keep room for " (999)".
  constexpr std::size_t kMaxName = 240;
  if (name.size() > kMaxName) {
    const auto dot = name.rfind('.');
    // An extension survives the cut only if it is at most 16 bytes including the dot. A 300-byte
    // name ending in ".pdf" keeps 236 bytes plus those 4, which makes 240.
    const std::size_t ext =
        dot != std::string::npos && name.size() - dot <= 16 ? name.size() - dot : 0;
    std::size_t keep = kMaxName - ext;
    // Cut on a character boundary, never inside a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name = name.substr(0, keep) + name.substr(name.size() - ext);
  }
  return name.empty() ? "download" : name;
}

std::string numbered_name(std::string_view name, int n) {
  if (n == 0) return std::string(name);
  const auto dot = name.rfind('.');
  // A dot at position 0 starts no extension. With n = 2, "a.tar.gz" becomes "a.tar (2).gz", since
  // the last dot decides.
  const bool has_ext = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_ext ? name.substr(0, dot) : name;
  const std::string_view ext = has_ext ? name.substr(dot) : std::string_view{};
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(ext);
}

std::optional<std::string> reserve_download_path(const std::string& folder,
                                                 std::string_view suggested) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  const std::string name = safe_download_name(suggested);
  for (int n = 0; n < 1000; ++n) {
    std::string path = (std::filesystem::path(folder) / numbered_name(name, n)).string();
    // O_EXCL: the name is ours even if another program saves the same name now.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Another number helps only when the name is taken; a full disk or missing permission would
    // fail the same way 1000 times.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::string download_payload(std::string_view name, std::string_view path) {
  return "{\"name\":" + json_string(name) + ",\"path\":" + json_string(path) + "}";
}

}  // namespace sonvera::shell
