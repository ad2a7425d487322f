#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonvera::update {

enum class InstallMode { basic_ui, quiet, passive };

// "passive", "quiet", "basicUi" (also "basic_ui", "basic"); empty on anything else.
std::optional<InstallMode> parse_install_mode(const std::string& text);

// Which installer an update archive carries on Windows, decided by the first
// top-level file with one of the two extensions.
enum class WindowsInstallerType { exe, msi };
struct WindowsInstaller {
  WindowsInstallerType type;
  std::filesystem::path path;
};
std::optional<WindowsInstaller> find_windows_installer(
    const std::vector<std::filesystem::path>& files_in_order);

// Argument lists for the Windows hand-over. Pure: the environment value and
// paths come in, argv vectors (program first) come out.
std::string powershell_path(const std::optional<std::string>& systemroot);
std::string msiexec_path(const std::optional<std::string>& systemroot);

std::vector<std::string> exe_installer_args(InstallMode mode);
std::vector<std::string> msi_installer_args(InstallMode mode);

std::vector<std::string> exe_powershell_argv(const std::optional<std::string>& systemroot,
                                             const std::string& installer_path, InstallMode mode,
                                             const std::vector<std::string>& extra_args);
std::vector<std::string> msi_powershell_argv(const std::optional<std::string>& systemroot,
                                             const std::string& package_path,
                                             const std::string& executable_path, InstallMode mode,
                                             const std::vector<std::string>& extra_args);
std::vector<std::string> msiexec_fallback_argv(const std::optional<std::string>& systemroot,
                                               const std::string& package_path, InstallMode mode,
                                               const std::vector<std::string>& extra_args);

// The pre-registered elevated task: "Update {product} - Skip UAC", product
// being the executable's file name with every ".exe" removed.
std::string elevated_task_name(const std::string& executable_file_name);
std::vector<std::string> schtasks_query_argv(const std::string& task_name);
std::vector<std::string> schtasks_run_argv(const std::string& task_name);
// Where the MSI is moved for the task: beside the extraction folder, named
// like the executable with the extension "msi".
std::filesystem::path elevated_msi_path(const std::filesystem::path& extraction_folder,
                                        const std::filesystem::path& executable_path);

// Linux: the first top-level file named "sonvera-app" or ending in
// ".AppImage" is the new program.
std::optional<std::filesystem::path> find_linux_program(
    const std::vector<std::filesystem::path>& files_in_order);

}  // namespace sonvera::update
