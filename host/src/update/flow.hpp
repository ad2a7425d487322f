#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sonvera::update {

// How an installed update takes over: the Windows installer hand-over, or
// on Linux the replacement of our own executable.
enum class InstallerKind { windows_installer, linux_program };

#ifdef _WIN32
inline constexpr InstallerKind kDefaultInstallerKind = InstallerKind::windows_installer;
#else
inline constexpr InstallerKind kDefaultInstallerKind = InstallerKind::linux_program;
#endif

// Name of the page event that carries {"status": …, "error": …}.
inline constexpr const char* kUpdateStatusEvent = "update-status";

// Values the host's constant configuration hands to the updater.
struct UpdateSettings {
  std::vector<std::string> endpoints;  // empty: no update check at all
  std::string pubkey;                  // Base64 of the minisign public key file
  std::string platform;                // key looked up in the manifest's `platforms`
  std::string current_version;         // the running build's version, e.g. "1.1.3"
  std::string target;                  // replaces {{target}} in an endpoint
  std::string arch;                    // replaces {{arch}} in an endpoint
  std::string install_mode = "passive";
  std::vector<std::string> installer_args;
  std::string product_name = "Sonvera App";  // named in the question boxes
  InstallerKind installer_kind = kDefaultInstallerKind;
  std::string executable_path;  // empty: the running executable (or $APPIMAGE)
  std::string temp_dir;         // parent of the extraction folder; empty: the system's
};

// What the updater needs from the window it runs beside. Implemented by the
// host over its shell; replaced by doubles in tests.
class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  // Posts a named event with a JSON payload to the page. Callable from any thread.
  virtual void emit_event(const std::string& name, const std::string& json_payload) = 0;
  // Shows a yes/no question modal to the main window and blocks the calling
  // (updater) thread until it is answered. Closing the box counts as no.
  virtual bool ask_yes_no(const std::string& title, const std::string& message) = 0;
  // Starts a detached process; false when it could not be started.
  virtual bool launch(const std::vector<std::string>& argv) = 0;
  // Ends the application so an installed update can take over.
  virtual void request_exit() = 0;
  // Runs a process to its end and gives its exit status; empty when it could
  // not be started. Only the Windows elevated-task path needs it.
  virtual std::optional<int> run_and_wait(const std::vector<std::string>& argv) {
    (void)argv;
    return std::nullopt;
  }
};

// Runs the whole check → ask → download → verify → install flow once on a
// background thread and returns at once.
void start_update_flow(UpdateSettings settings, std::shared_ptr<UpdateUi> ui);

// The same flow on the calling thread; returns when it has ended.
void run_update_flow(const UpdateSettings& settings, UpdateUi& ui);

}  // namespace sonvera::update
