/*
 * Installs a new program file by copying it to a temporary file beside the target and renaming
 * that over the target. Until the rename, the target is untouched, and each failure after the
 * temporary file exists goes through one cleanup path.
 */
#include "update/replace_program.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace sonvera::update {
namespace fs = std::filesystem;
namespace {

std::string errno_message() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> replace_program(const fs::path& replacement, const fs::path& target) {
  struct stat old_stat {};
  mode_t mode = 0755;
  // Without an existing target the mode stays 0755.
  if (::stat(target.c_str(), &old_stat) == 0) mode = old_stat.st_mode & 07777;

  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp overwrites the X characters in place, so it needs a writable, NUL-terminated buffer.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return errno_message();
  fs::path temp(name.data());
  auto fail = [&](std::string message) -> std::optional<std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return message;
  };

  std::ifstream in(replacement, std::ios::binary);
  if (!in) return fail("cannot read " + replacement.string());
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize n = in.gcount();
    // write may accept fewer bytes than asked, so the rest is retried.
    for (std::streamsize done = 0; done < n;) {
      ssize_t written = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return fail(errno_message());
      }
      done += written;
    }
  }
  if (in.bad()) return fail("cannot read " + replacement.string());
  // mkstemp creates the file with owner-only access, so the mode must be set; syncing before the
  // rename puts the contents on disk first.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno_message());
  if (::close(fd) != 0) {
    // Stops the cleanup from closing the descriptor twice.
    fd = -1;
    return fail(errno_message());
  }
  fd = -1;
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno_message());
  return std::nullopt;
}

}  // namespace sonvera::update
