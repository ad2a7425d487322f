// Start-up: the constant configuration, one window with its web view fed
// from the embedded asset table, and one update check in the background.
#include <cstdio>
#include <memory>
#include <string>

#include "assets/request.hpp"
#include "assets/table.hpp"
#include "config.hpp"
#include "shell/shell.hpp"
#include "update/flow.hpp"

namespace {

// Defined before any page script in every frame; the page only tests that
// the property exists.
constexpr const char* kMarkerScript =
    "Object.defineProperty(window, '__DESKTOP_HOST__', "
    "{value: Object.freeze({}), writable: false, enumerable: false, configurable: false});";

class ShellUpdateUi final : public sonvera::update::UpdateUi {
 public:
  explicit ShellUpdateUi(sonvera::shell::Shell& shell) : shell_(shell) {}
  void emit_event(const std::string& name, const std::string& json_payload) override {
    shell_.post_event(name, json_payload);
  }
  bool ask_yes_no(const std::string& title, const std::string& message) override {
    return shell_.ask_yes_no(title, message);
  }
  bool launch(const std::vector<std::string>& argv) override { return shell_.launch(argv); }
  void request_exit() override { shell_.quit(); }

 private:
  sonvera::shell::Shell& shell_;
};

}  // namespace

int main() {
  const sonvera::HostConfig& config = sonvera::host_config();
  const sonvera::assets::AssetTable& table = sonvera::assets::embedded_table();
  const std::string origin(config.origin);

  sonvera::shell::ShellOptions options;
  options.window = &config.window;
  options.icon_rgba = config.window_icon_rgba;
  options.icon_size = config.window_icon_size;
  options.profile_name = config.identifier;
  options.developer_tools = !config.dev_url.empty();
  options.scheme = config.scheme;
  options.document_start_script = kMarkerScript;
  options.start_url = sonvera::page_url(config);
  options.handler =
      [&table, origin](std::string_view url) -> std::optional<sonvera::shell::SchemeResponse> {
    auto answer =
        sonvera::assets::handle_asset_request(table, url, origin, [](std::string_view line) {
          std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        });
    if (!answer) return std::nullopt;
    return sonvera::shell::SchemeResponse{answer->status, std::move(answer->content_type),
                                          std::move(answer->headers), std::move(answer->body)};
  };

  auto created = sonvera::shell::create_shell(std::move(options));
  if (auto* error = std::get_if<std::string>(&created)) {
    std::fprintf(stderr, "error: running the application failed: %s\n", error->c_str());
    return 1;
  }
  std::unique_ptr<sonvera::shell::Shell> shell = std::move(std::get<0>(created));

  // The updater thread may outlive the loop; the process ends right after.
  sonvera::update::start_update_flow(sonvera::update_settings(config),
                                     std::make_shared<ShellUpdateUi>(*shell));
  shell->run();
  // Left alive on purpose: a detached updater thread may still hold the UI.
  static_cast<void>(shell.release());
  return 0;
}
