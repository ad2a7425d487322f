/*
 * Checks the pure functions that turn an extracted installer into Windows command lines, without
 * starting any process. They take the system root, paths, install mode and extra arguments as
 * parameters and return argument vectors, which are compared element by element because the flow
 * launches them as they are. Also covered are the names used for the elevated task, the choice of
 * installer from a file list and the parsing of install modes.
 */
#include "update/installer.hpp"

#include <gtest/gtest.h>

namespace sonvera::update {
namespace {

using Argv = std::vector<std::string>;
// A set and an unset system root: the first gives full program paths, the second bare names.
const std::optional<std::string> kRoot = "C:\\Windows";
const std::optional<std::string> kNoRoot = std::nullopt;

TEST(WindowsHandOver, PowerShellPathFollowsSystemRoot) {
  EXPECT_EQ(powershell_path(kRoot),
            "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(powershell_path(kNoRoot), "powershell.exe");
  EXPECT_EQ(msiexec_path(kRoot), "C:\\Windows\\System32\\msiexec.exe");
  EXPECT_EQ(msiexec_path(kNoRoot), "msiexec.exe");
}

TEST(WindowsHandOver, InstallerProgramArguments) {
  const std::string exe = "C:\\Temp\\x\\setup.exe";
  // PowerShell takes a comma-separated list after -ArgumentList, so the flags form one element,
  // "/P, /R", instead of one each. Extra arguments join the end of that list.
  EXPECT_EQ(exe_powershell_argv(kRoot, exe, InstallMode::passive, {}),
            (Argv{"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "-NoProfile",
                  "-WindowStyle", "Hidden", "Start-Process", "\"C:\\Temp\\x\\setup.exe\"",
                  "-ArgumentList", "/P, /R"}));
  EXPECT_EQ(exe_powershell_argv(kNoRoot, exe, InstallMode::quiet, {"/D=x"}),
            (Argv{"powershell.exe", "-NoProfile", "-WindowStyle", "Hidden", "Start-Process",
                  "\"C:\\Temp\\x\\setup.exe\"", "-ArgumentList", "/S, /R, /D=x"}));
  // Nothing to pass: no -ArgumentList at all.
  EXPECT_EQ(exe_powershell_argv(kNoRoot, exe, InstallMode::basic_ui, {}),
            (Argv{"powershell.exe", "-NoProfile", "-WindowStyle", "Hidden", "Start-Process",
                  "\"C:\\Temp\\x\\setup.exe\""}));
}

TEST(WindowsHandOver, PackageArgumentsWaitAndRestart) {
  const std::string msi = "C:\\Temp\\x\\Sonvera App.msi";
  const std::string app = "C:\\Program Files\\Sonvera App\\Sonvera App.exe";
  // One PowerShell line holds two commands. The semicolon in the flags element ends the first, and
  // -Wait keeps the second, which starts the app again, from running before msiexec is done. The
  // system root stays as $Env:SYSTEMROOT for PowerShell to expand, even though a root is passed
  // in.
  EXPECT_EQ(msi_powershell_argv(kRoot, msi, app, InstallMode::passive, {}),
            (Argv{"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "-NoProfile",
                  "-WindowStyle", "Hidden", "Start-Process", "-Wait", "-FilePath",
                  "$Env:SYSTEMROOT\\System32\\msiexec.exe", "-ArgumentList", "/i,",
                  "\"\"\"C:\\Temp\\x\\Sonvera App.msi\"\"\"", ", /passive, /promptrestart;",
                  "Start-Process", "\"C:\\Program Files\\Sonvera App\\Sonvera App.exe\""}));
  struct Case {
    InstallMode mode;
    // Extra arguments go between the mode flag and /promptrestart in both forms.
    Argv extra;
    const char* joined;
    Argv fallback_tail;
  };
  for (const auto& [mode, extra, joined, tail] : {
           Case{InstallMode::quiet, {}, ", /quiet, /promptrestart;", {"/quiet", "/promptrestart"}},
           Case{InstallMode::basic_ui,
                {"ALLUSERS=1"},
                ", /qb+, ALLUSERS=1, /promptrestart;",
                {"/qb+", "ALLUSERS=1", "/promptrestart"}},
       }) {
    // Element 11 is the joined flags element, right after the quoted package path. The msiexec
    // fallback passes the same flags as separate arguments, without commas or the semicolon.
    EXPECT_EQ(msi_powershell_argv(kNoRoot, msi, app, mode, extra).at(11), joined);
    Argv fallback = {"msiexec.exe", "/i", msi};
    fallback.insert(fallback.end(), tail.begin(), tail.end());
    EXPECT_EQ(msiexec_fallback_argv(kNoRoot, msi, mode, extra), fallback);
  }
  EXPECT_EQ(msiexec_fallback_argv(kRoot, msi, InstallMode::passive, {}),
            (Argv{"C:\\Windows\\System32\\msiexec.exe", "/i", msi, "/passive", "/promptrestart"}));
}

TEST(WindowsHandOver, ElevatedTaskNamingAndCommands) {
  EXPECT_EQ(elevated_task_name("Sonvera App.exe"), "Update Sonvera App - Skip UAC");
  // Every trailing ".exe" is removed, not just one, and a name without it is used unchanged.
  EXPECT_EQ(elevated_task_name("app.exe.exe"), "Update app - Skip UAC");
  EXPECT_EQ(elevated_task_name("sonvera-app"), "Update sonvera-app - Skip UAC");
  EXPECT_EQ(schtasks_query_argv("T"), (Argv{"schtasks", "/QUERY", "/TN", "T"}));
  EXPECT_EQ(schtasks_run_argv("T"), (Argv{"schtasks", "/RUN", "/TN", "T"}));
  // The package goes one level up from the extraction folder, from /tmp/sonvera-update-abc to
  // /tmp, and takes the executable's name with .msi in place of .exe.
  EXPECT_EQ(elevated_msi_path("/tmp/sonvera-update-abc", "/opt/x/Sonvera App.exe"),
            std::filesystem::path("/tmp/Sonvera App.msi"));
}

TEST(WindowsHandOver, FirstInstallerInListingOrderDecides) {
  using P = std::filesystem::path;
  // The list order decides and neither type is preferred, which is why the order of the archive
  // has to be kept during extraction.
  auto msi_first = find_windows_installer({P("/x/readme.txt"), P("/x/b.msi"), P("/x/a.exe")});
  ASSERT_TRUE(msi_first);
  EXPECT_EQ(msi_first->type, WindowsInstallerType::msi);
  EXPECT_EQ(msi_first->path, P("/x/b.msi"));
  auto exe_first = find_windows_installer({P("/x/a.exe"), P("/x/b.msi")});
  ASSERT_TRUE(exe_first);
  EXPECT_EQ(exe_first->type, WindowsInstallerType::exe);
  // Only the final extension counts: a file called plain "exe" has none, and setup.exe.txt is a
  // text file.
  EXPECT_FALSE(find_windows_installer({P("/x/readme.txt"), P("/x/exe"), P("/x/setup.exe.txt")}));
}

TEST(InstallMode, ParsesTheThreeModes) {
  EXPECT_EQ(parse_install_mode("passive"), InstallMode::passive);
  EXPECT_EQ(parse_install_mode("quiet"), InstallMode::quiet);
  EXPECT_EQ(parse_install_mode("basicUi"), InstallMode::basic_ui);
  // An unknown name gives nullopt and no default, so the caller has to report it.
  EXPECT_EQ(parse_install_mode("loud"), std::nullopt);
}

}  // namespace
}  // namespace sonvera::update
