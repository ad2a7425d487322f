/*
 * Picks the file to install and builds the command lines that install it. Nothing is started or
 * changed here: the functions return paths and argument lists, and the caller runs them. The
 * Windows builders share the mode flags and program paths, but differ in quoting, because some
 * arguments are parsed by PowerShell and others go directly to msiexec.
 */
#include "update/installer.hpp"

namespace sonvera::update {
namespace fs = std::filesystem;
namespace {

std::string join(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Matching is exact and case-sensitive. Three spellings select the basic UI, and any other text
// gives nullopt for the caller to report.
std::optional<InstallMode> parse_install_mode(const std::string& text) {
  if (text == "passive") return InstallMode::passive;
  if (text == "quiet") return InstallMode::quiet;
  if (text == "basicUi" || text == "basic_ui" || text == "basic") return InstallMode::basic_ui;
  return std::nullopt;
}

std::optional<WindowsInstaller> find_windows_installer(const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    auto ext = file.extension();
    if (ext == ".exe") return WindowsInstaller{WindowsInstallerType::exe, file};
    if (ext == ".msi") return WindowsInstaller{WindowsInstallerType::msi, file};
  }
  return std::nullopt;
}

// Without a system root the bare name is returned, leaving the lookup to the system's search path.
std::string powershell_path(const std::optional<std::string>& systemroot) {
  if (!systemroot) return "powershell.exe";
  return *systemroot + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
}

std::string msiexec_path(const std::optional<std::string>& systemroot) {
  if (!systemroot) return "msiexec.exe";
  return *systemroot + "\\System32\\msiexec.exe";
}

// basic_ui adds no flags, so the list can be empty; exe_powershell_argv then leaves out
// -ArgumentList altogether.
std::vector<std::string> exe_installer_args(InstallMode mode) {
  switch (mode) {
    case InstallMode::passive:
      return {"/P", "/R"};
    case InstallMode::quiet:
      return {"/S", "/R"};
    case InstallMode::basic_ui:
      return {};
  }
  return {};
}

std::vector<std::string> msi_installer_args(InstallMode mode) {
  switch (mode) {
    case InstallMode::passive:
      return {"/passive"};
    case InstallMode::quiet:
      return {"/quiet"};
    case InstallMode::basic_ui:
      return {"/qb+"};
  }
  return {};
}

// PowerShell reads the comma-separated text as an array: passive mode with an extra `/X` gives
// `/P, /R, /X`. The quotes keep an installer path with spaces in one piece.
std::vector<std::string> exe_powershell_argv(const std::optional<std::string>& systemroot,
                                             const std::string& installer_path, InstallMode mode,
                                             const std::vector<std::string>& extra_args) {
  std::vector<std::string> argv = {
      powershell_path(systemroot), "-NoProfile", "-WindowStyle", "Hidden", "Start-Process",
      quoted(installer_path)};
  auto args = exe_installer_args(mode);
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  if (!args.empty()) {
    argv.push_back("-ArgumentList");
    argv.push_back(join(args, ", "));
  }
  return argv;
}

// Builds two PowerShell statements split by the semicolon after /promptrestart. The first waits
// for msiexec, so the second starts the program only after the installer has ended. Tripled quotes
// leave literal quotes around the package path for msiexec. Each mode supplies one flag, so the
// joined part is never empty: passive without extras gives `, /passive, /promptrestart;`.
std::vector<std::string> msi_powershell_argv(const std::optional<std::string>& systemroot,
                                             const std::string& package_path,
                                             const std::string& executable_path, InstallMode mode,
                                             const std::vector<std::string>& extra_args) {
  auto args = msi_installer_args(mode);
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  return {powershell_path(systemroot),
          "-NoProfile",
          "-WindowStyle",
          "Hidden",
          "Start-Process",
          "-Wait",
          "-FilePath",
          "$Env:SYSTEMROOT\\System32\\msiexec.exe",
          "-ArgumentList",
          "/i,",
          "\"\"\"" + package_path + "\"\"\"",
          ", " + join(args, ", ") + ", /promptrestart;",
          "Start-Process",
          quoted(executable_path)};
}

// No shell parses these arguments, so each one stays a separate element without commas or added
// quotes.
std::vector<std::string> msiexec_fallback_argv(const std::optional<std::string>& systemroot,
                                               const std::string& package_path, InstallMode mode,
                                               const std::vector<std::string>& extra_args) {
  std::vector<std::string> argv = {msiexec_path(systemroot), "/i", package_path};
  auto args = msi_installer_args(mode);
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  argv.push_back("/promptrestart");
  return argv;
}

// `app.exe` becomes `Update app - Skip UAC`. Each round removes four characters, so the loop ends,
// and a name without `.exe` is used as it is.
std::string elevated_task_name(const std::string& executable_file_name) {
  std::string product = executable_file_name;
  for (std::size_t pos; (pos = product.find(".exe")) != std::string::npos;) {
    product.erase(pos, 4);
  }
  return "Update " + product + " - Skip UAC";
}

std::vector<std::string> schtasks_query_argv(const std::string& task_name) {
  return {"schtasks", "/QUERY", "/TN", task_name};
}

std::vector<std::string> schtasks_run_argv(const std::string& task_name) {
  return {"schtasks", "/RUN", "/TN", task_name};
}

// Places the package beside the extraction folder, named after the program: folder `/tmp/x` and
// program `app.exe` give `/tmp/app.msi`.
fs::path elevated_msi_path(const fs::path& extraction_folder, const fs::path& executable_path) {
  fs::path name = executable_path.filename();
  name.replace_extension("msi");
  return extraction_folder.parent_path() / name;
}

// Accepts either the exact program name or any .AppImage file, and the first match in list order
// wins.
std::optional<fs::path> find_linux_program(const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    if (file.filename() == "sonvera-app" || file.extension() == ".AppImage") return file;
  }
  return std::nullopt;
}

}  // namespace sonvera::update
