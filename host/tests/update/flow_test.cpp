/*
 * Runs the update flow from manifest to installer hand-over or restart, against a local test
 * server and a fake UI that records questions, events, commands, launches and exits. A typical
 * test serves a manifest and a signed archive through offer, scripts the yes/no answers, calls run
 * and compares the records. A run that finishes by itself posts DOWNLOADED and then DONE, while a
 * Windows installer hand-over stops after DOWNLOADED and exits the app. Signing needs the minisign
 * command-line tool, so the fixture's tests are skipped without it.
 */
#include "update/flow.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "support.hpp"

namespace sonvera::update {
namespace {

using namespace test_support;
using Argv = std::vector<std::string>;

// The trailing space belongs to the expected title, which is compared exactly.
const std::string kTitle = "A new version of Sonvera App is available! ";

// One environment value for the length of a test; nullptr unsets it.
class ScopedEnv {
 public:
  // Keeps only the name pointer, so the name must outlive the object; the tests pass string
  // literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the variable changes, because setenv or
    // unsetenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  // A variable that did not exist before is unset again rather than left as an empty string.
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }

 private:
  void set(const char* value) {
    if (value) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Fixture with a complete Windows configuration that tests then alter. Downloads unpack under
// temp_ while the pretended installed program lives in app_dir_, so a test can require temp_ to be
// empty without the program getting in the way.
class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so no test sees the
    // half-filled settings.
    if (!have_minisign()) GTEST_SKIP() << "minisign CLI not installed";
    settings_.endpoints = {server_.url("/desktop-bundles/latest.json")};
    settings_.pubkey = test_key(0).public_b64;
    // This key must match the platform entry that offer writes. The Linux tests change only
    // installer_kind and the paths, so they too read the "windows-x86_64" entry.
    settings_.platform = "windows-x86_64";
    settings_.current_version = "0.1.4";
    settings_.target = "windows";
    settings_.arch = "x86_64";
    settings_.installer_kind = InstallerKind::windows_installer;
    settings_.executable_path = (app_dir_.path() / "Sonvera App.exe").string();
    settings_.temp_dir = temp_.path().string();
    write_file(settings_.executable_path, "old program");
  }

  // Serves `archive` signed by `signer` behind a static manifest offering `version`.
  // `entry_extra` goes into the platform entry.
  void offer(const std::string& archive, const KeyPair& signer,
             const std::string& version = "v0.1.5",
             nlohmann::json entry_extra = nlohmann::json::object()) {
    // Registered on a fixed path, so a test that wants another reply there must set it after
    // calling offer, as the 404 test does.
    server_.set("/dl/update.zip", {200, archive, "application/zip"});
    nlohmann::json manifest = {{"version", version},
                               {"notes", "Faster start.\nFewer crashes."},
                               {"pub_date", "2024-05-01T10:00:00Z"},
                               {"platforms",
                                {{"windows-x86_64",
                                  {{"url", server_.url("/dl/update.zip")},
                                   {"signature", base64(sign(signer, archive))}}}}}};
    // Keys in entry_extra are added to the entry or replace those of the same name; the default
    // empty object changes nothing.
    manifest["platforms"]["windows-x86_64"].update(entry_extra);
    serve_manifest(manifest);
  }

  void serve_manifest(const nlohmann::json& manifest) {
    server_.set("/desktop-bundles/latest.json", {200, manifest.dump()});
  }

  // Records into the shared ui_. Tests that loop over cases call run_update_flow with a fresh
  // FakeUi instead, so that one case's records don't count towards the next.
  void run() { run_update_flow(settings_, ui_); }

  TestServer server_;
  TempDir temp_;
  TempDir app_dir_;
  UpdateSettings settings_;
  FakeUi ui_;
};

// Status 204 alone means there is no update; no manifest body is needed.
TEST_F(Flow, NoContentIsUpToDateWithoutAQuestion) {
  server_.set("/desktop-bundles/latest.json", {204, ""});
  ::testing::internal::CaptureStderr();
  run();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ui_.statuses(), Argv{"UPTODATE"});
  // The payload is compared as exact text, so the order of the keys and the explicit null for a
  // missing error are both part of what is checked.
  EXPECT_EQ(ui_.events.at(0).second, R"({"error":null,"status":"UPTODATE"})");
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_NE(err.find("updater: UPTODATE\n"), std::string::npos) << err;
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].headers["Accept"], "application/json");
}

// A leading "v" in the manifest is accepted, so "v0.1.4" equals the running 0.1.4.
// "0.1.5-alpha.0+x" ranks below 0.1.5 but above 0.1.4, because the patch number is compared before
// the pre-release part.
TEST_F(Flow, SameOrLowerVersionIsUpToDate) {
  for (const char* version : {"0.1.4", "v0.1.4", "0.1.3", "0.1.5-alpha.0+x", "0.0.9"}) {
    FakeUi ui;
    offer(make_zip({{"a.txt", "x"}}), test_key(0), version);
    // A pre-release of the next patch is newer, so it alone is offered.
    bool newer = std::string(version) == "0.1.5-alpha.0+x";
    run_update_flow(settings_, ui);
    // No answer is scripted here, so the offered version stops at its question and posts no status
    // at all.
    EXPECT_EQ(ui.statuses(), newer ? Argv{} : Argv{"UPTODATE"}) << version;
    EXPECT_EQ(ui.questions.size(), newer ? 1u : 0u) << version;
  }
}

// The manifest says "v0.1.5" but the message shows 0.1.5, the parsed version. Declining is not an
// error: nothing is posted, and the archive is not even requested, since the download waits for a
// yes.
TEST_F(Flow, OffersANewerVersionAndStopsQuietlyOnNo) {
  offer(make_zip({{"setup.exe", "MZ"}}), test_key(0));
  ui_.answers = {false};
  run();
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].first, kTitle);
  EXPECT_EQ(ui_.questions[0].second,
            "Sonvera App 0.1.5 is now available -- you have 0.1.4.\n\nWould you like to install it "
            "now?\n\nRelease Notes:\nFaster start.\nFewer crashes.");
  EXPECT_TRUE(ui_.events.empty());
  EXPECT_FALSE(server_.was_requested("/dl/update.zip"));
  EXPECT_TRUE(ui_.launched.empty());
}

// This manifest carries url and signature at the top level instead of under "platforms", which is
// also accepted. Its url is never fetched, because the flow ends at the question.
TEST_F(Flow, MessageWithoutNotesEndsWithAnEmptyLine) {
  server_.set("/desktop-bundles/latest.json",
              {200, R"({"version": "0.2.0", "url": "http://127.0.0.1:9/x", "signature": "c2ln"})"});
  run();
  ASSERT_EQ(ui_.questions.size(), 1u);
  const std::string& message = ui_.questions[0].second;
  const std::string tail = "\n\nRelease Notes:\n";
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
}

// The first row has a "platforms" object without the wanted key; the others use the flat form with
// a field missing or a date without a time. These are found before the question, so the user isn't
// offered an update that could not be downloaded.
TEST_F(Flow, ManifestFaultsAreErrorsWithoutAQuestion) {
  struct Case {
    const char* manifest;
    std::string error;
  };
  const Case cases[] = {
      {R"({"version": "0.1.5", "platforms": {"darwin-aarch64": {"url": "https://a/b", "signature": "s"}}})",
       "the platform `windows-x86_64` was not found on the response `platforms` object"},
      {R"({"version": "0.1.5", "url": "https://a/b"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version": "0.1.5", "signature": "s"})",
       "the `url` field was not set on the updater response"},
      {R"({"version": "0.1.5", "pub_date": "2024-05-01", "url": "https://a/b", "signature": "s"})",
       "invalid value for `pub_date`: expected a time after the date"},
  };
  for (const auto& c : cases) {
    FakeUi ui;
    server_.set("/desktop-bundles/latest.json", {200, c.manifest});
    ::testing::internal::CaptureStderr();
    run_update_flow(settings_, ui);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui.statuses(), Argv{"ERROR: " + c.error}) << c.manifest;
    EXPECT_TRUE(ui.questions.empty());
    // The closing newline in the searched text makes sure that nothing follows the message on its
    // log line.
    EXPECT_NE(err.find("updater: ERROR: " + c.error + "\n"), std::string::npos) << err;
  }
}

// One endpoint gives no usable connection and the other answers 500. Both failures end in a single
// general error event, not one event per endpoint.
TEST_F(Flow, UnreachableOrFailingEndpointsGiveTheFetchError) {
  server_.set("/desktop-bundles/latest.json", {500, "oops"});
  settings_.endpoints = {"http://127.0.0.1:9/closed.json",
                         server_.url("/desktop-bundles/latest.json")};
  run();
  EXPECT_EQ(ui_.statuses(), Argv{"ERROR: Could not fetch a valid release JSON from the remote"});
}

// The archive is signed with key 1 while the settings hold the public half of key 0. DOWNLOADED
// comes first because the signature is checked against the complete download; the empty temp_
// shows that unpacking comes only after that check.
TEST_F(Flow, AnotherKeysSignatureExtractsAndRunsNothing) {
  offer(make_zip({{"setup.exe", "MZ"}}), test_key(1));
  // The second yes would accept a restart, so a flow that wrongly went on would show up as a
  // launch and an exit.
  ui_.answers = {true, true};
  run();
  auto statuses = ui_.statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "DOWNLOADED");
  EXPECT_EQ(statuses[1].rfind("ERROR: Verify signature error: ", 0), 0u) << statuses[1];
  EXPECT_TRUE(temp_.empty());
  EXPECT_TRUE(ui_.launched.empty());
  EXPECT_EQ(ui_.exits, 0);
  EXPECT_EQ(ui_.questions.size(), 1u);
}

TEST_F(Flow, DownloadSendsItsHeadersAndReportsABadStatus) {
  offer(make_zip({{"setup.exe", "MZ"}}), test_key(0));
  // Replaces the archive that offer has just registered on this path, so the order of the two
  // calls matters.
  server_.set("/dl/update.zip", {404, "gone", "text/plain"});
  ui_.answers = {true};
  run();
  EXPECT_EQ(ui_.statuses(),
            Argv{"ERROR: Network error: Download request failed with status: 404 Not Found"});
  std::vector<SeenRequest> downloads;
  for (const auto& request : server_.requests()) {
    if (request.path == "/dl/update.zip") downloads.push_back(request);
  }
  // A download that never went out, or went out twice, is a fault of its own.
  ASSERT_EQ(downloads.size(), 1u);
  // Looks the header up with find so that an absent one reads "(missing)" and can be told from one
  // sent with an empty value.
  const auto header = [&](const char* name) {
    auto it = downloads[0].headers.find(name);
    return it == downloads[0].headers.end() ? std::string("(missing)") : it->second;
  };
  EXPECT_EQ(header("Accept"), "application/octet-stream");
  EXPECT_EQ(header("User-Agent"), "sonvera-app-updater/1.0");
}

// With five hops the chain is /hop5-0 to /hop5-4 and then the archive, which is five redirects and
// still allowed. Six hops need one redirect more than the limit.
TEST_F(Flow, DownloadFollowsAtMostFiveRedirects) {
  std::string archive = make_zip({{"notes.txt", "x"}});
  for (int hops : {5, 6}) {
    FakeUi ui;
    ui.answers = {true};
    offer(archive, test_key(0));
    // The hop count is part of the path, so routes left from the first round can't serve the
    // second.
    std::string first = "/hop" + std::to_string(hops) + "-0";
    for (int i = 0; i < hops; ++i) {
      std::string next = i + 1 == hops
                             ? "/dl/update.zip"
                             : "/hop" + std::to_string(hops) + "-" + std::to_string(i + 1);
      server_.set("/hop" + std::to_string(hops) + "-" + std::to_string(i),
                  {302, "", "text/plain", server_.url(next)});
    }
    // Replaces the manifest from offer with one whose url is the first hop. The signature still
    // covers the archive at the end of the chain, so the five-hop run also passes verification.
    auto manifest = nlohmann::json::parse(R"({"version": "0.1.5"})");
    manifest["url"] = server_.url(first);
    manifest["signature"] = base64(sign(test_key(0), archive));
    serve_manifest(manifest);
    run_update_flow(settings_, ui);
    auto statuses = ui.statuses();
    ASSERT_FALSE(statuses.empty()) << hops;
    if (hops == 5) {
      EXPECT_EQ(statuses, (Argv{"DOWNLOADED", "DONE"}));
    } else {
      // Too many redirects is a failed transfer, so no DOWNLOADED comes before the error.
      EXPECT_EQ(statuses.size(), 1u);
      EXPECT_EQ(statuses[0].rfind("ERROR: Shell API error: ", 0), 0u) << statuses[0];
    }
  }
}

// With no .exe or .msi inside there is nothing to hand over, so the flow carries on to DONE and
// the restart question. Its two answers are for the install question and the restart question, in
// that order.
TEST_F(Flow, ArchiveWithoutInstallerIsDoneAndAsksToRestart) {
  offer(make_zip({{"readme.txt", "nothing to run"}}), test_key(0));
  ui_.answers = {true, true};
  run();
  EXPECT_EQ(ui_.statuses(), (Argv{"DOWNLOADED", "DONE"}));
  ASSERT_EQ(ui_.questions.size(), 2u);
  EXPECT_EQ(ui_.questions[1].first, "Ready to Restart");
  EXPECT_EQ(ui_.questions[1].second,
            "The installation was successful, do you want to restart the application now?");
  // Restarting means launching the configured executable without arguments and then exiting once.
  EXPECT_EQ(ui_.launched, std::vector<Argv>{{settings_.executable_path}});
  EXPECT_EQ(ui_.exits, 1);
  EXPECT_TRUE(temp_.empty());  // nothing left behind
}

// DONE is posted whatever the answer to the restart question; a no only prevents the launch and
// the exit.
TEST_F(Flow, DecliningTheRestartLeavesTheAppRunning) {
  offer(make_zip({{"readme.txt", "x"}}), test_key(0));
  ui_.answers = {true, false};
  run();
  EXPECT_EQ(ui_.statuses(), (Argv{"DOWNLOADED", "DONE"}));
  EXPECT_TRUE(ui_.launched.empty());
  EXPECT_EQ(ui_.exits, 0);
}

// The text file listed first is passed over, and the .exe goes to PowerShell. The app exits
// straight after the launch, so there is neither a DONE nor a restart question.
TEST_F(Flow, InstallerProgramIsHandedToPowerShell) {
  ScopedEnv root("SYSTEMROOT", "C:\\Windows");
  offer(make_zip({{"readme.txt", "x"}, {"Sonvera App_0.1.5_x64-setup.exe", "MZ"}}), test_key(0));
  ui_.answers = {true};
  run();
  EXPECT_EQ(ui_.statuses(), Argv{"DOWNLOADED"});
  ASSERT_EQ(ui_.launched.size(), 1u);
  const Argv& argv = ui_.launched[0];
  ASSERT_EQ(argv.size(), 8u);
  EXPECT_EQ(argv[0], "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
  EXPECT_EQ(argv[5].front(), '"');
  // Argument 5 is the installer path wrapped in one pair of double quotes, which are cut off here
  // to get a usable path.
  fs::path installer = argv[5].substr(1, argv[5].size() - 2);
  EXPECT_EQ(installer.filename(), "Sonvera App_0.1.5_x64-setup.exe");
  // Two levels up is temp_, so the archive was unpacked into a folder of its own inside it.
  EXPECT_EQ(installer.parent_path().parent_path(), temp_.path());
  // The file must still exist after the flow ends, because the launched installer runs from it.
  // Unlike the restart path, a hand-over therefore leaves the extraction folder in place.
  EXPECT_EQ(read_file(installer), "MZ");
  EXPECT_EQ(argv[7], "/P, /R");
  EXPECT_EQ(ui_.exits, 1);
}

// The order in the archive decides between the two installer types. With SYSTEMROOT unset no full
// path can be built, so the bare program name is launched.
TEST_F(Flow, MsiListedFirstWinsAndPlainPowerShellWithoutSystemRoot) {
  ScopedEnv root("SYSTEMROOT", nullptr);
  offer(make_zip({{"Sonvera App.msi", "MSI"}, {"Sonvera App-setup.exe", "MZ"}}), test_key(0));
  ui_.answers = {true};
  run();
  ASSERT_EQ(ui_.launched.size(), 1u);
  const Argv& argv = ui_.launched[0];
  EXPECT_EQ(argv.at(0), "powershell.exe");
  EXPECT_EQ(argv.at(5), "-Wait");
  const std::string& package = argv.at(10);
  // The package path is wrapped in three double quotes on each side, hence 3 plus the length of
  // the temp path.
  EXPECT_EQ(package.substr(0, 3 + temp_.path().string().size()), "\"\"\"" + temp_.path().string());
  // 19 is the 16 characters of "/Sonvera App.msi" plus the three closing quotes.
  EXPECT_EQ(package.substr(package.size() - 19), "/Sonvera App.msi\"\"\"");
  EXPECT_EQ(argv.at(13), "\"" + settings_.executable_path + "\"");
  EXPECT_TRUE(ui_.ran.empty());  // no elevated task unless the manifest asks
  EXPECT_EQ(ui_.exits, 1);
}

// The launcher refuses anything with "powershell" in its program name. Refused attempts are
// recorded too, so the msiexec call is the second entry.
TEST_F(Flow, MsiFallsBackToMsiexecWhenPowerShellWillNotStart) {
  ScopedEnv root("SYSTEMROOT", "D:\\Win");
  offer(make_zip({{"pkg.msi", "MSI"}}), test_key(0));
  ui_.answers = {true};
  ui_.launcher = [](const Argv& argv) { return argv[0].find("powershell") == std::string::npos; };
  run();
  ASSERT_EQ(ui_.launched.size(), 2u);
  EXPECT_EQ(ui_.launched[1].at(0), "D:\\Win\\System32\\msiexec.exe");
  EXPECT_EQ(ui_.launched[1].at(1), "/i");
  // Here the path is passed without quotes; a closing quote would have become part of the file
  // name and failed the comparison.
  EXPECT_EQ(fs::path(ui_.launched[1].at(2)).filename(), "pkg.msi");
  EXPECT_EQ(ui_.exits, 1);
}

// Walks through the elevated route for an MSI: query the task, move the package, run the task. A
// failed query falls back to PowerShell before anything is moved. A run that returns 1 falls back
// after the move, and a run that cannot start at all ends the update without an exit.
TEST_F(Flow, ElevatedTaskPaths) {
  struct Case {
    const char* what;
    // Result of each schtasks call: a number is its exit code, and an empty value means the
    // command could not be started.
    std::optional<int> query, run;
    std::size_t commands_run;
    bool powershell_launched;
    bool msi_moved;
    int exits;
    const char* abort;
  };
  const Case cases[] = {
      {"task runs", 0, 0, 2, false, true, 1, nullptr},
      {"task missing", 1, std::nullopt, 1, true, false, 1, nullptr},
      {"schtasks missing", std::nullopt, std::nullopt, 1, true, false, 1, nullptr},
      {"task run fails", 0, 1, 2, true, true, 1, nullptr},
      {"task cannot start", 0, std::nullopt, 2, false, true, 0,
       "updater: failed to start updater task"},
  };
  for (const auto& c : cases) {
    // Each row gets its own folder, otherwise an MSI moved by an earlier row would make the
    // msi_moved check pass or fail wrongly.
    TempDir temp;
    settings_.temp_dir = temp.path().string();
    FakeUi ui;
    ui.answers = {true};
    // The first argument after the program tells the query from the run, so one runner can serve
    // both calls.
    ui.runner = [&](const Argv& argv) { return argv[1] == "/QUERY" ? c.query : c.run; };
    offer(make_zip({{"pkg.msi", "MSI"}}), test_key(0), "0.1.5", {{"with_elevated_task", true}});
    ::testing::internal::CaptureStderr();
    run_update_flow(settings_, ui);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui.ran.size(), c.commands_run) << c.what;
    EXPECT_EQ(ui.ran.at(0), (Argv{"schtasks", "/QUERY", "/TN", "Update Sonvera App - Skip UAC"}));
    EXPECT_EQ(!ui.launched.empty(), c.powershell_launched) << c.what;
    // The moved package takes the executable's name, so "Sonvera App.exe" gives "Sonvera App.msi",
    // and it lies directly in the temp folder, beside the extraction folder.
    EXPECT_EQ(fs::exists(temp.path() / "Sonvera App.msi"), c.msi_moved) << c.what;
    EXPECT_EQ(ui.exits, c.exits) << c.what;
    EXPECT_EQ(ui.statuses(), Argv{"DOWNLOADED"}) << c.what;  // aborts send nothing
    if (c.abort) {
      EXPECT_NE(err.find(c.abort), std::string::npos) << c.what << ": " << err;
    }
  }
}

// An .exe installer that won't launch is reported on stderr only; the page gets no error event.
// The app must not exit, since no installer has taken over.
TEST_F(Flow, InstallerThatCannotStartEndsOnlyTheUpdateTask) {
  offer(make_zip({{"setup.exe", "MZ"}}), test_key(0));
  ui_.answers = {true};
  ui_.launcher = [](const Argv&) { return false; };
  ::testing::internal::CaptureStderr();
  run();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ui_.statuses(), Argv{"DOWNLOADED"});
  EXPECT_NE(err.find("updater: installer failed to start\n"), std::string::npos) << err;
  EXPECT_EQ(ui_.exits, 0);
  EXPECT_EQ(ui_.questions.size(), 1u);
}

// One entry that climbs out of the extraction folder rejects the whole archive, including the
// harmless setup.exe after it, and leaves nothing unpacked.
TEST_F(Flow, ZipSlipEntryIsRefused) {
  offer(make_zip({{"../../escaped.exe", "MZ"}, {"setup.exe", "MZ"}}), test_key(0));
  ui_.answers = {true};
  run();
  auto statuses = ui_.statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[1].rfind("ERROR: Unable to extract the new version: refusing entry "
                              "`../../escaped.exe`",
                              0),
            0u)
      << statuses[1];
  EXPECT_TRUE(temp_.empty());
  // The extraction folder lies directly in temp_, so the first ".." of the entry leads to temp_
  // and the second to its parent, which is where the file would have landed.
  EXPECT_FALSE(fs::exists(temp_.path().parent_path() / "escaped.exe"));
  EXPECT_TRUE(ui_.launched.empty());
}

// The archive's program is swapped in for the running executable's file, after which the flow goes
// on to DONE and the restart question as it does when no installer is found.
TEST_F(Flow, LinuxProgramReplacesTheExecutableAndRestarts) {
  settings_.installer_kind = InstallerKind::linux_program;
  settings_.executable_path = (app_dir_.path() / "sonvera-app").string();
  write_file(settings_.executable_path, "old build");
  ::chmod(settings_.executable_path.c_str(), 0750);
  offer(make_zip({{"README.txt", "x"}, {"sonvera-app", "new build"}}), test_key(0));
  ui_.answers = {true, true};
  run();
  EXPECT_EQ(ui_.statuses(), (Argv{"DOWNLOADED", "DONE"}));
  EXPECT_EQ(read_file(settings_.executable_path), "new build");
  struct stat st {};
  ASSERT_EQ(::stat(settings_.executable_path.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission and special bits. 0750 differs from
  // common default modes, so a new file that didn't take over the old mode would be noticed.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  // No temp file from the swap is left beside the program.
  for (const auto& entry : fs::directory_iterator(app_dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".sonvera-app.new"), std::string::npos);
  }
  EXPECT_EQ(ui_.launched, std::vector<Argv>{{settings_.executable_path}});
  EXPECT_EQ(ui_.exits, 1);
  EXPECT_TRUE(temp_.empty());
}

// The new image has a different file name in the archive, yet its content goes into the installed
// file under the old name, and that same path is restarted.
TEST_F(Flow, LinuxAppImageIsFoundThroughItsRuntime) {
  settings_.installer_kind = InstallerKind::linux_program;
  // With no configured path, the target can come only from the APPIMAGE variable set below.
  settings_.executable_path.clear();
  fs::path appimage = app_dir_.path() / "Sonvera_App-x86_64.AppImage";
  write_file(appimage, "old image");
  ScopedEnv env("APPIMAGE", appimage.c_str());
  offer(make_zip({{"Sonvera_App-0.1.5-x86_64.AppImage", "new image"}}), test_key(0));
  ui_.answers = {true, true};
  run();
  EXPECT_EQ(ui_.statuses(), (Argv{"DOWNLOADED", "DONE"}));
  EXPECT_EQ(read_file(appimage), "new image");
  EXPECT_EQ(ui_.launched, std::vector<Argv>{{appimage.string()}});
}

// The parent folder of the target doesn't exist, so the replacement fails and the system's own
// message follows "ERROR: ". The archive was already downloaded, which makes this the second
// status.
TEST_F(Flow, LinuxReplacementFailureIsAnError) {
  settings_.installer_kind = InstallerKind::linux_program;
  settings_.executable_path = (app_dir_.path() / "missing-dir" / "sonvera-app").string();
  offer(make_zip({{"sonvera-app", "new build"}}), test_key(0));
  ui_.answers = {true, true};
  run();
  auto statuses = ui_.statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[1], "ERROR: No such file or directory");
  EXPECT_TRUE(ui_.launched.empty());
}

// The install mode is checked before any request goes out, so a bad setting fails without touching
// the server.
TEST_F(Flow, UnknownInstallModeCannotPrepareTheUpdater) {
  settings_.install_mode = "loud";
  run();
  EXPECT_EQ(ui_.statuses(),
            Argv{"ERROR: Unable to prepare the updater: unknown install mode `loud`"});
  EXPECT_TRUE(server_.requests().empty());
}

// Without endpoints the flow returns silently; not even UPTODATE is posted, as nothing was
// checked.
TEST_F(Flow, NoEndpointMeansNoCheck) {
  settings_.endpoints.clear();
  run();
  EXPECT_TRUE(ui_.events.empty());
}

// Waits for the first event posted by the background flow.
class SignallingUi : public FakeUi {
 public:
  void emit_event(const std::string& name, const std::string& payload) override {
    FakeUi::emit_event(name, payload);
    // The event is recorded first and the mutex taken afterwards. A waiter holding this mutex
    // therefore either finds the event in its check or is already waiting when the notification
    // comes, so the wake-up can't be lost.
    std::lock_guard lock(wait_mutex);
    cv.notify_all();
  }
  std::mutex wait_mutex;
  std::condition_variable cv;
};

// Covers the entry point that returns while the flow goes on elsewhere, so the test has to wait
// for the result instead of reading it directly.
TEST_F(Flow, StartRunsInTheBackground) {
  server_.set("/desktop-bundles/latest.json", {204, ""});
  // Held by shared pointer because the background flow uses the UI as well.
  auto ui = std::make_shared<SignallingUi>();
  start_update_flow(settings_, ui);
  std::unique_lock lock(ui->wait_mutex);
  // The condition is checked before sleeping, so an event posted before the wait begins still
  // counts. The 20-second limit turns a flow that never reports into a failure instead of a hang.
  ASSERT_TRUE(
      ui->cv.wait_for(lock, std::chrono::seconds(20), [&] { return !ui->statuses().empty(); }));
  EXPECT_EQ(ui->statuses(), Argv{"UPTODATE"});
}

}  // namespace
}  // namespace sonvera::update
