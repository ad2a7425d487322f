// Runs an optional helper program on a document: no shell, a private
// temporary folder, bounded time and output.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvera::convert::detail {

// Absolute path of an executable found on PATH; nullopt when absent.
std::optional<std::filesystem::path> find_program(std::string_view name);

// A folder of its own under the system's temporary folder, removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ToolLimits {
  std::chrono::milliseconds timeout{std::chrono::seconds(120)};
  std::size_t max_output = 64u << 20;
};

struct ToolResult {
  int exit_status = -1;  // -1: killed (time limit) or did not start
  bool timed_out = false;
  std::string out;  // standard output, cut at the limit
};

// Runs `program` (an absolute path) with `args` inside `cwd`; standard input
// and the error stream are /dev/null.
ToolResult run_tool(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& cwd, const ToolLimits& limits = {});

}  // namespace sonvera::convert::detail
