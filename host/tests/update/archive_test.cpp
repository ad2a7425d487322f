/*
 * Checks how extract_zip unpacks an in-memory zip below a parent folder and how
 * unsafe_entry_reason judges single entry names. The extraction tests work in a TempDir and look
 * at both the returned result and the disk: success carries an extraction with its folder and
 * top-level files, failure carries an error text and must leave the parent empty.
 */
#include "update/archive.hpp"

#include <gtest/gtest.h>

#include "support.hpp"

namespace sonvera::update {
namespace {

using test_support::make_zip;
using test_support::read_file;
using test_support::TempDir;
namespace fs = std::filesystem;

TEST(Archive, ExtractsIntoAFreshFolderKeepingArchiveOrder) {
  TempDir parent;
  // The names are out of alphabetical order, so a sorted listing would fail below. The nine bytes
  // of setup.msi include a NUL, which a C-string copy would cut off after "MSI".
  std::string zip = make_zip({{"z-notes.txt", "hello"},
                              {"docs/", ""},
                              {"docs/readme.md", "nested"},
                              {"setup.msi", std::string("MSI\0bytes", 9)},
                              {"a-setup.exe", "MZ"}});
  auto first = extract_zip(zip, parent.path());
  auto second = extract_zip(zip, parent.path());
  ASSERT_TRUE(first.extraction) << first.error;
  ASSERT_TRUE(second.extraction) << second.error;
  EXPECT_NE(first.extraction->folder, second.extraction->folder);
  EXPECT_EQ(first.extraction->folder.parent_path(), parent.path());

  const auto& folder = first.extraction->folder;
  // Only files directly in the folder are listed: the docs/ entry and the file inside it are
  // extracted but left out here.
  EXPECT_EQ(first.extraction->top_files,
            (std::vector<fs::path>{folder / "z-notes.txt", folder / "setup.msi",
                                   folder / "a-setup.exe"}));
  EXPECT_EQ(read_file(folder / "docs" / "readme.md"), "nested");
  EXPECT_EQ(read_file(folder / "setup.msi"), std::string("MSI\0bytes", 9));
}

TEST(Archive, RefusesEntriesThatEscapeTheFolder) {
  for (const char* name :
       {"../evil.exe", "docs/../../evil.exe", "..", "/tmp/evil.exe", "C:/Windows/evil.exe",
        "C:evil.exe", "..\\evil.exe", "docs\\..\\..\\evil.exe", "\\evil.exe", "setup.exe:stream"}) {
    TempDir parent;
    // The bad entry sits between two good ones, so a single refused name has to fail the whole
    // archive instead of being skipped.
    std::string zip = make_zip({{"fine.txt", "ok"}, {name, "payload"}, {"setup.exe", "MZ"}});
    auto result = extract_zip(zip, parent.path());
    EXPECT_FALSE(result.extraction) << name;
    EXPECT_NE(result.error.find(name), std::string::npos) << result.error;
    // Refused before anything is written, and the folder is gone again.
    EXPECT_TRUE(parent.empty()) << name;
    EXPECT_FALSE(fs::exists(parent.path().parent_path() / "evil.exe"));
  }
}

TEST(Archive, AllowsNamesThatOnlyLookSuspicious) {
  // Only a path component that is exactly two dots climbs a level; "..hidden" and the three dots
  // in "dir/..." are ordinary names, and a leading "./" stays in the folder.
  for (const char* name : {"..hidden", "a..b.exe", "dir/...", "./setup.exe"}) {
    EXPECT_EQ(unsafe_entry_reason(name), std::nullopt) << name;
  }
}

TEST(Archive, ReportsAnArchiveThatIsNotAZip) {
  TempDir parent;
  auto result = extract_zip("this is not a zip file", parent.path());
  EXPECT_FALSE(result.extraction);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(parent.empty());
}

}  // namespace
}  // namespace sonvera::update
