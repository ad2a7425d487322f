#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "update/flow.hpp"

namespace sonvera::update::test_support {

namespace fs = std::filesystem;

// A folder removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  bool empty() const { return fs::is_empty(path_); }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);
std::string base64(const std::string& bytes);

// Passwordless minisign key pairs and signatures made by the minisign CLI.
bool have_minisign();
struct KeyPair {
  fs::path secret_key;
  std::string public_file_text;
  std::string public_b64;  // the form the host's setting holds
};
const KeyPair& test_key(int which);  // 0 or 1; made once per test run
// Text of the signature file over `data`.
std::string sign(const KeyPair& key, const std::string& data, bool legacy = false,
                 const std::string& trusted_comment = "timestamp:1700000000\tfile:update.zip");

// A ZIP archive, entries in the given order.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A loopback HTTP server answering from a path → reply table.
struct Reply {
  Reply(int status = 200, std::string body = "", std::string content_type = "application/json",
        std::string location = "")
      : status(status),
        body(std::move(body)),
        content_type(std::move(content_type)),
        location(std::move(location)) {}
  int status;
  std::string body;
  std::string content_type;
  std::string location;  // for redirects
};
struct SeenRequest {
  std::string path;
  std::map<std::string, std::string> headers;
};
class TestServer {
 public:
  TestServer();
  ~TestServer();
  void set(const std::string& path, Reply reply);
  std::string url(const std::string& path) const;
  std::vector<SeenRequest> requests() const;
  bool was_requested(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Records what the updater does to the window; answers from a script.
class FakeUi : public UpdateUi {
 public:
  void emit_event(const std::string& name, const std::string& json_payload) override;
  bool ask_yes_no(const std::string& title, const std::string& message) override;
  bool launch(const std::vector<std::string>& argv) override;
  void request_exit() override;
  std::optional<int> run_and_wait(const std::vector<std::string>& argv) override;

  // "STATUS" or "ERROR: text" per event, in order.
  std::vector<std::string> statuses() const;

  std::deque<bool> answers;  // next answers; no when exhausted
  std::function<bool(const std::vector<std::string>&)> launcher = [](const auto&) { return true; };
  std::function<std::optional<int>(const std::vector<std::string>&)> runner = [](const auto&) {
    return std::nullopt;
  };

  mutable std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> events;
  std::vector<std::pair<std::string, std::string>> questions;  // title, message
  std::vector<std::vector<std::string>> launched;
  std::vector<std::vector<std::string>> ran;
  int exits = 0;
};

}  // namespace sonvera::update::test_support
