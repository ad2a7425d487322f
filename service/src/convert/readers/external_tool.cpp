/*
 * Finds helper programs on PATH and runs them as child processes, with TempDir giving a conversion
 * a folder that is removed with the object. run_tool collects the child's standard output through
 * a pipe until it ends or time runs out, then reaps the child. A failed start doesn't throw, so
 * callers look at timed_out and exit_status before using the output.
 */
#include "convert/readers/external_tool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace sonvera::convert::detail {

namespace fs = std::filesystem;

std::optional<fs::path> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // never the current folder
    fs::path candidate = fs::path(dir) / name;
    // Folders can pass the X_OK test as well, hence the second check.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

TempDir::TempDir() {
  // mkdtemp writes the real name over the X's, so it needs a string it may change.
  std::string pattern = (fs::temp_directory_path() / "sonvera-convert-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

namespace {

struct FileActions {
  posix_spawn_file_actions_t a;
  FileActions() { posix_spawn_file_actions_init(&a); }
  ~FileActions() { posix_spawn_file_actions_destroy(&a); }
};

}  // namespace

ToolResult run_tool(const fs::path& program, const std::vector<std::string>& args,
                    const fs::path& cwd, const ToolLimits& limits) {
  ToolResult result;
  int fds[2];
  // Both ends close themselves in the child; only the copy made as its standard output stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;

  FileActions actions;
  posix_spawn_file_actions_addopen(&actions.a, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions.a, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions.a, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions.a, cwd.c_str());

  std::vector<std::string> argv_store;
  argv_store.push_back(program.filename().string());
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  // These pointers lead into argv_store, which must not change from here until the spawn.
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The parent's write end is closed right after the spawn; left open, it would keep read from
  // ever reporting the end.
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions.a, nullptr, argv.data(), environ);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output past the limit is still read but dropped, since a full pipe would stall the child.
    if (result.out.size() < limits.max_output)
      result.out.append(
          buf, std::min(static_cast<std::size_t>(n), limits.max_output - result.out.size()));
  }
  ::close(fds[0]);
  // Must come before waitpid, which would otherwise wait for as long as the child cares to run.
  if (result.timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timed_out && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace sonvera::convert::detail
