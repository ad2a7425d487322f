#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bytes.hpp"
#include "config.hpp"

namespace sonvera::shell {

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

// Answers one request of the custom scheme on the main thread; nothing
// means the request fails without a response.
using SchemeHandler = std::function<std::optional<SchemeResponse>(std::string_view url)>;

struct ShellOptions {
  const WindowConfig* window = nullptr;
  std::span<const unsigned char> icon_rgba;  // square, icon_size pixels
  int icon_size = 0;
  // Names the profile folder (local storage, cookies, caches) inside the
  // user's local application-data folder.
  std::string profile_name;
  bool developer_tools = false;
  std::string scheme;  // served by `handler`
  SchemeHandler handler;
  std::string document_start_script;  // every frame, before any page script
  std::string start_url;
};

// Errors cross the boundary as values.
template <typename T>
using Result = std::variant<T, std::string>;

// The web-view shell: one window, its web view, the custom scheme, the
// document-start script, events to the page, question boxes and process
// launch. One backend per platform; callers see only this interface.
class Shell {
 public:
  virtual ~Shell() = default;

  // Runs the event loop until the window closes or quit() is called.
  virtual void run() = 0;
  // Thread safe: may be called from any thread.
  virtual void quit() = 0;
  // Dispatches a DOM CustomEvent named `name` whose detail is the parsed
  // JSON payload. Thread safe.
  virtual void post_event(const std::string& name, const std::string& json_payload) = 0;
  // Modal to the window; closing the box answers no. From a worker thread
  // it blocks that thread until answered.
  virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
  // Starts a detached process; false when it could not be started.
  virtual bool launch(const std::vector<std::string>& argv) = 0;
};

// Initialises the platform and builds the window and web view; an error
// text when that is impossible (no display, no web view).
Result<std::unique_ptr<Shell>> create_shell(ShellOptions options);
}  // namespace sonvera::shell
