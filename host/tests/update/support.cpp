/*
 * Provides the fixtures for the updater tests: temporary folders, minisign keys and signatures,
 * ZIP archives, a loopback HTTP server and a recording UI. Signing and zipping go through files in
 * a short-lived TempDir and hand back the resulting bytes as strings, so callers have nothing to
 * remove. TestServer and FakeUi hold their scripts and records behind a mutex, since calls can
 * arrive on a thread other than the test's. Setup errors are thrown as std::runtime_error.
 */
#include "support.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "update/archive.hpp"

extern char** environ;

namespace sonvera::update::test_support {

TempDir::TempDir() {
  std::string error;
  auto made = make_unique_folder(fs::temp_directory_path(), "sonvera-update-test-", error);
  if (!made) throw std::runtime_error("cannot make a temp folder: " + error);
  path_ = *made;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string base64(const std::string& bytes) {
  // The encoded length counts the terminating NUL, which the resize below cuts off. Three bytes
  // "foo" need 5 characters here and end up as the 4 of "Zm9v".
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// Tests only that the build configured a non-empty path, not that the program there runs.
bool have_minisign() { return std::string(MINISIGN_EXECUTABLE).size() > 0; }

namespace {

// Runs the minisign CLI with stdin and output on /dev/null; no shell involved.
void run_minisign(std::vector<std::string> args) {
  // posix_spawn takes argv[0] as a path without searching PATH. The insert also moves the caller's
  // first option to args[1], which the failure message below names.
  args.insert(args.begin(), MINISIGN_EXECUTABLE);
  std::vector<char*> argv;
  // The pointers refer into the strings of args, so args must not change until the spawn is done.
  // The list must end with a null pointer.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // Destroyed before rc is checked, so the failure path releases the actions too.
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start minisign");
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code, so WIFEXITED is tested first and such an end
  // counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("minisign failed: " + args[1]);
  }
}

// Two generated key pairs together with the folder that holds their files. secret_key is just a
// path into dir, so the folder has to live as long as the pairs are used.
struct Keys {
  TempDir dir;
  KeyPair pairs[2];
  Keys() {
    for (int i = 0; i < 2; ++i) {
      fs::path pub = dir.path() / ("key" + std::to_string(i) + ".pub");
      fs::path sec = dir.path() / ("key" + std::to_string(i) + ".key");
      run_minisign({"-G", "-W", "-p", pub.string(), "-s", sec.string()});
      pairs[i].secret_key = sec;
      pairs[i].public_file_text = read_file(pub);
      pairs[i].public_b64 = base64(pairs[i].public_file_text);
    }
  }
};

}  // namespace

const KeyPair& test_key(int which) {
  // Built on the first call, with thread-safe initialization, and kept until the process exits, so
  // tests that never ask for a key don't start minisign. If the constructor throws, the next call
  // tries again.
  static Keys keys;
  return keys.pairs[which];
}

std::string sign(const KeyPair& key, const std::string& data, bool legacy,
                 const std::string& trusted_comment) {
  // A new folder per call allows fixed file names without one signature overwriting another. It is
  // removed on return, after the signature text has been read.
  TempDir dir;
  fs::path file = dir.path() / "update.zip";
  fs::path sig = dir.path() / "update.zip.minisig";
  write_file(file, data);
  std::vector<std::string> args = {"-S",         "-s",          key.secret_key.string(),
                                   "-m",         file.string(), "-x",
                                   sig.string(), "-t",          trusted_comment};
  if (legacy) args.push_back("-l");
  run_minisign(args);
  return read_file(sig);
}

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  TempDir dir;
  fs::path path = dir.path() / "archive.zip";
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : entries) {
    // A name ending in a slash becomes a directory entry, and its content is ignored.
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The source copies nothing, so it reads `content` when the archive is
    // closed; entries outlive that call.
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    // A successful zip_file_add takes over the source; after a failure it still belongs to this
    // function and must be freed here. zip_discard then drops the archive without writing it.
    if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("cannot add zip entry " + name);
    }
  }
  // libzip writes the archive on close, so the file can be read only after this succeeds.
  if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
  return read_file(path);
}

// State shared between the test and the server's handler threads. The mutex guards replies and
// seen; port is set before the listening thread starts and only read afterwards.
struct TestServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::vector<SeenRequest> seen;
};

TestServer::TestServer() : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl->server.Get(".*", [impl](const httplib::Request& req, httplib::Response& res) {
    // The answer for a path that set() has not registered.
    Reply reply{404, "", "text/plain", ""};
    {
      // The lock covers recording the request and copying the reply. The response is then built
      // from the copy, so a concurrent set() cannot change it halfway.
      std::lock_guard lock(impl->mutex);
      SeenRequest seen{req.path, {}};
      // Request headers may repeat a name, but the map keeps one value for each, the last one
      // visited.
      for (const auto& [name, value] : req.headers) seen.headers[name] = value;
      impl->seen.push_back(std::move(seen));
      if (auto it = impl->replies.find(req.path); it != impl->replies.end()) reply = it->second;
    }
    res.status = reply.status;
    if (!reply.location.empty()) res.set_header("Location", reply.location);
    // A 204 response must not carry a body.
    if (reply.status != 204) res.set_content(reply.body, reply.content_type.c_str());
  });
  // Binding before the thread starts makes the port known to url() as soon as the constructor
  // returns. The system picks a free port, so parallel test runs don't collide.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) throw std::runtime_error("cannot bind the test server");
  // listen_after_bind blocks until the server is stopped, hence the separate thread. The wait that
  // follows ensures requests are served, and that stop() has a running server to act on, once
  // construction is over.
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  while (!impl->server.is_running()) std::this_thread::yield();
}

TestServer::~TestServer() {
  // Stopping makes the listening call return; joining first would wait forever. The join must also
  // come before impl_ is destroyed, because the handler uses it.
  impl_->server.stop();
  impl_->thread.join();
}

void TestServer::set(const std::string& path, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  // A later reply for the same path replaces the earlier one, so a test can change an answer
  // between requests.
  impl_->replies[path] = std::move(reply);
}

std::string TestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<SeenRequest> TestServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy made under the lock, which callers can walk while the server keeps recording.
  return impl_->seen;
}

bool TestServer::was_requested(const std::string& path) const {
  for (const auto& request : requests()) {
    if (request.path == path) return true;
  }
  return false;
}

void FakeUi::emit_event(const std::string& name, const std::string& json_payload) {
  std::lock_guard lock(mutex);
  events.emplace_back(name, json_payload);
}

bool FakeUi::ask_yes_no(const std::string& title, const std::string& message) {
  std::lock_guard lock(mutex);
  // The question is recorded even when no answer is left. With answers {true}, the first call
  // returns yes and the second no, and both appear in questions.
  questions.emplace_back(title, message);
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}

bool FakeUi::launch(const std::vector<std::string>& argv) {
  std::lock_guard lock(mutex);
  launched.push_back(argv);
  // The callback runs with the mutex held, so it must not call back into this object or lock the
  // mutex: std::mutex is not recursive.
  return launcher(argv);
}

void FakeUi::request_exit() {
  std::lock_guard lock(mutex);
  ++exits;
}

std::optional<int> FakeUi::run_and_wait(const std::vector<std::string>& argv) {
  std::lock_guard lock(mutex);
  ran.push_back(argv);
  // Also called under the mutex, with the same limit on what the callback may do. Its nullopt is
  // passed on unchanged.
  return runner(argv);
}

std::vector<std::string> FakeUi::statuses() const {
  std::lock_guard lock(mutex);
  std::vector<std::string> out;
  for (const auto& [name, payload] : events) {
    if (name != kUpdateStatusEvent) {
      // Put into the result instead of skipped, so a comparison with the expected list shows the
      // stray event.
      out.push_back("unexpected event " + name);
      continue;
    }
    auto json = nlohmann::json::parse(payload);
    std::string status = json.at("status").get<std::string>();
    // Both keys must be present, since at() throws on a missing one. A null error gives the status
    // alone; status "ERROR" with error "x" gives "ERROR: x".
    out.push_back(json.at("error").is_null() ? status
                                             : status + ": " + json.at("error").get<std::string>());
  }
  return out;
}

}  // namespace sonvera::update::test_support
