/*
 * Drives one update from start to finish: check, ask, download, verify, unpack, install and offer
 * a restart. The steps run in sequence on one thread, and each depends on the success of the one
 * before. Progress and errors go to the page through StatusReporter, while aborted installer steps
 * appear only on stderr. On Windows the flow hands over to an installer and asks the application
 * to exit; on Linux it replaces the program file and then asks about restarting.
 */
#include "update/flow.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "update/archive.hpp"
#include "update/check.hpp"
#include "update/installer.hpp"
#include "update/replace_program.hpp"
#include "update/verify.hpp"

namespace sonvera::update {
namespace fs = std::filesystem;
namespace {

constexpr const char* kUserAgent = "sonvera-app-updater/1.0";
constexpr const char* kHttpFailureLabel = "Shell API error: ";

// Posts a status to the page and mirrors it as one stderr line.
class StatusReporter {
 public:
  explicit StatusReporter(UpdateUi& ui) : ui_(ui) {}

  // Sends `error` as an explicit null, so both kinds of event have the same two fields.
  void status(const char* status) {
    std::fprintf(stderr, "updater: %s\n", status);
    ui_.emit_event(kUpdateStatusEvent,
                   nlohmann::json{{"status", status}, {"error", nullptr}}.dump());
  }

  void error(const std::string& text) {
    std::fprintf(stderr, "updater: ERROR: %s\n", text.c_str());
    ui_.emit_event(kUpdateStatusEvent, nlohmann::json{{"status", "ERROR"}, {"error", text}}.dump());
  }

 private:
  UpdateUi& ui_;
};

// Aborts of the installer step end only the update task, quietly.
void log_abort(const char* message) { std::fprintf(stderr, "updater: %s\n", message); }

// Copies the value out of the environment. An unset variable gives nullopt, which makes the path
// helpers fall back to bare program names.
std::optional<std::string> systemroot() {
  const char* value = std::getenv("SYSTEMROOT");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A configured path wins, then APPIMAGE for the Linux kind, then the link target of
// /proc/self/exe. The result is empty if that link cannot be read, and the install and restart
// steps test for this.
fs::path executable_path(const UpdateSettings& settings) {
  if (!settings.executable_path.empty()) return settings.executable_path;
  // An AppImage runs from a mount; the file to replace and restart is this one.
  if (settings.installer_kind == InstallerKind::linux_program) {
    if (const char* appimage = std::getenv("APPIMAGE"); appimage != nullptr && *appimage != '\0') {
      return appimage;
    }
  }
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

void remove_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Tells run_flow how to go on. Only `returned` leads to the DONE status and the restart question;
// the other values end the flow, their message or exit request having been issued already.
enum class InstallStep { returned, handed_over, aborted, failed };

// Starts the installer found among the top-level files. An .exe goes straight to PowerShell. An
// .msi may first go through a scheduled task, and takes the PowerShell route if the task does not
// exist or its run returns a nonzero status.
InstallStep install_windows(const UpdateSettings& settings, InstallMode mode,
                            const Release& release, const Extraction& extraction, UpdateUi& ui) {
  auto installer = find_windows_installer(extraction.top_files);
  if (!installer) {
    remove_folder(extraction.folder);
    return InstallStep::returned;
  }
  auto root = systemroot();
  fs::path exe = settings.executable_path;
  const auto& extra = settings.installer_args;

  if (installer->type == WindowsInstallerType::exe) {
    if (!ui.launch(exe_powershell_argv(root, installer->path.string(), mode, extra))) {
      log_abort("installer failed to start");
      return InstallStep::aborted;
    }
    // The extraction folder is left in place, because the installer runs from it after this
    // process has gone.
    ui.request_exit();
    return InstallStep::handed_over;
  }

  fs::path package = installer->path;
  if (release.with_elevated_task) {
    std::string task = elevated_task_name(exe.filename().string());
    auto query = ui.run_and_wait(schtasks_query_argv(task));
    // An empty result means the query could not be started, and a nonzero one that it failed. Both
    // skip the task and continue with the ordinary launch below.
    if (query && *query == 0) {
      fs::path moved = elevated_msi_path(extraction.folder, exe);
      std::error_code ec;
      fs::rename(package, moved, ec);
      if (ec) {
        log_abort("Unable to move update MSI");
        return InstallStep::aborted;
      }
      package = moved;
      auto run = ui.run_and_wait(schtasks_run_argv(task));
      if (!run) {
        log_abort("failed to start updater task");
        return InstallStep::aborted;
      }
      // On a nonzero status control falls through to the PowerShell launch. `package` already
      // names the moved file by then, so that launch uses its new location.
      if (*run == 0) {
        ui.request_exit();
        return InstallStep::handed_over;
      }
    }
  }
  if (!ui.launch(msi_powershell_argv(root, package.string(), exe.string(), mode, extra))) {
    // Without PowerShell nothing restarts the program after the installer.
    (void)ui.launch(msiexec_fallback_argv(root, package.string(), mode, extra));
  }
  ui.request_exit();
  return InstallStep::handed_over;
}

InstallStep install_linux(const UpdateSettings& settings, const Extraction& extraction,
                          StatusReporter& report) {
  auto program = find_linux_program(extraction.top_files);
  std::optional<std::string> failure;
  if (program) {
    fs::path target = settings.executable_path;
    failure = target.empty() ? std::optional<std::string>("cannot locate the running program")
                             : replace_program(*program, target);
  }
  // Must follow replace_program, whose source file lies inside this folder. The folder goes
  // whether or not the replacement worked.
  remove_folder(extraction.folder);
  if (failure) {
    report.error(*failure);
    return InstallStep::failed;
  }
  return InstallStep::returned;
}

std::string update_question(const UpdateSettings& settings, const Release& release) {
  return settings.product_name + " " + release.version.to_string() +
         " is now available -- you have " + settings.current_version +
         ".\n\nWould you like to install it now?\n\nRelease Notes:\n" + release.notes.value_or("");
}

void run_flow(const UpdateSettings& given, UpdateUi& ui) {
  StatusReporter report(ui);
  // Resolved once: after our file is swapped, /proc/self/exe names it "(deleted)".
  UpdateSettings settings = given;
  settings.executable_path = executable_path(given).string();
  // Parsed before any request, so a misspelt mode is reported without contacting an endpoint. This
  // applies on Linux too, although only the Windows path uses the mode.
  auto mode = parse_install_mode(settings.install_mode);
  if (!mode) {
    report.error("Unable to prepare the updater: unknown install mode `" + settings.install_mode +
                 "`");
    return;
  }

  CheckRequest request{settings.endpoints, settings.current_version, settings.target, settings.arch,
                       settings.platform};
  CheckResult check = check_for_update(request);
  if (check.outcome == CheckOutcome::failed) {
    report.error(check.error);
    return;
  }
  if (check.outcome == CheckOutcome::up_to_date) {
    report.status("UPTODATE");
    return;
  }
  // Refers into `check`, which lives until the end of this function. The outcome `update`
  // guarantees that the release is set.
  const Release& release = *check.release;

  if (!ui.ask_yes_no("A new version of " + settings.product_name + " is available! ",
                     update_question(settings, release))) {
    return;
  }

  HttpRequest download;
  download.url = release.url;
  download.headers = {"Accept: application/octet-stream", std::string("User-Agent: ") + kUserAgent};
  download.max_redirects = 5;
  HttpResult got = http_get(download);
  if (!got.response) {
    report.error(kHttpFailureLabel + got.error);
    return;
  }
  // http_get reports an HTTP error status as a response, not as an error, so the status needs its
  // own test.
  if (got.response->status < 200 || got.response->status > 299) {
    report.error("Network error: Download request failed with status: " +
                 status_with_reason(got.response->status));
    return;
  }
  // Moves the body out to avoid a second copy of the whole download in memory.
  std::string archive = std::move(got.response->body);
  report.status("DOWNLOADED");

  // Has to stay ahead of extract_zip, so that an archive failing verification is never unpacked.
  // DOWNLOADED has been sent by now, so the page may see it followed by ERROR.
  if (auto failure = verify_update(archive, release.signature, settings.pubkey)) {
    report.error(*failure);
    return;
  }

  std::error_code ec;
  // `ec` can only be set by the system lookup; a configured folder is not tested here, and a bad
  // one shows up as an extraction error.
  fs::path parent =
      settings.temp_dir.empty() ? fs::temp_directory_path(ec) : fs::path(settings.temp_dir);
  if (ec) {
    report.error(ec.message());
    return;
  }
  auto extracted = extract_zip(archive, parent);
  if (!extracted.extraction) {
    report.error("Unable to extract the new version: " + extracted.error);
    return;
  }

  InstallStep step = settings.installer_kind == InstallerKind::windows_installer
                         ? install_windows(settings, *mode, release, *extracted.extraction, ui)
                         : install_linux(settings, *extracted.extraction, report);
  if (step != InstallStep::returned) return;

  report.status("DONE");
  if (ui.ask_yes_no("Ready to Restart",
                    "The installation was successful, do you want to restart the application "
                    "now?")) {
    fs::path exe = settings.executable_path;
    // Exit is requested only after the new process has started. If the launch fails, the running
    // program stays open.
    if (!exe.empty() && ui.launch({exe.string()})) {
      ui.request_exit();
    } else {
      log_abort("the application could not be restarted");
    }
  }
}

}  // namespace

void run_update_flow(const UpdateSettings& settings, UpdateUi& ui) {
  if (settings.endpoints.empty()) return;
  // The flow may be the body of a detached thread, where an escaping exception would terminate the
  // whole process. Standard exceptions therefore become an ERROR status.
  try {
    run_flow(settings, ui);
  } catch (const std::exception& e) {
    StatusReporter(ui).error(e.what());
  }
}

void start_update_flow(UpdateSettings settings, std::shared_ptr<UpdateUi> ui) {
  if (settings.endpoints.empty() || !ui) return;
  // The thread owns the settings and a share of the UI object through its captures, so both
  // outlive the caller. Being detached, it cannot be joined or waited for.
  std::thread([settings = std::move(settings), ui = std::move(ui)] {
    run_update_flow(settings, *ui);
  }).detach();
}

}  // namespace sonvera::update
