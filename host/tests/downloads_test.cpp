/*
 * Checks the steps that turn a page's suggested download name into a file on disk and a message
 * about it. safe_download_name reduces the suggestion to a single file name, numbered_name adds a
 * counter for repeats, and reserve_download_path picks a free path in a folder. The folder tests
 * run in a fresh directory under /tmp that the fixture makes and removes.
 */
#include "shell/downloads.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sonvera::shell {
namespace {

TEST(Downloads, SuggestedNamesBecomeOnePlainFileName) {
  const struct {
    std::string suggested, expected;
  } cases[] = {
      {"notes-export.txt", "notes-export.txt"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b\\c.txt", "c.txt"},
      {"line\nfeed\t.txt", "linefeed.txt"},
      {"..", "download"},
      {"", "download"},
      {"  spaced  ", "spaced"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.suggested;

  // The input is 304 bytes and the result 240: the stem is cut to 236 so that the four bytes of
  // ".txt" survive.
  const std::string cut = safe_download_name(std::string(300, 'a') + ".txt");
  EXPECT_EQ(cut, std::string(236, 'a') + ".txt");
  // Cut on a character boundary, never inside a UTF-8 sequence.
  std::string accents = "a";
  for (int i = 0; i < 200; ++i) accents += "\u00e9";
  const std::string cut_accents = safe_download_name(accents);
  // One byte for "a" plus two for each accent puts byte 240 in the middle of the 120th accent, so
  // the cut falls back to 1 + 119 * 2 = 239.
  EXPECT_EQ(cut_accents, accents.substr(0, 239));
}

TEST(Downloads, NumberedNamesKeepTheExtension) {
  EXPECT_EQ(numbered_name("notes-export.txt", 0), "notes-export.txt");
  EXPECT_EQ(numbered_name("notes-export.txt", 2), "notes-export (2).txt");
  EXPECT_EQ(numbered_name("README", 1), "README (1)");
  // Only the last extension is kept behind the number.
  EXPECT_EQ(numbered_name("archive.tar.gz", 1), "archive.tar (1).gz");
}

class DownloadFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/sonvera-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(DownloadFolder, NeverOverwritesAndCreatesTheFolder) {
  const std::string folder = (root_ / "Saved" / "Here").string();
  auto first = reserve_download_path(folder, "notes-export.txt");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, folder + "/notes-export.txt");
  { std::ofstream(*first) << "kept"; }
  // Nothing is written to the second path, yet the third call must skip it, so reserving has to
  // claim the name by itself.
  auto second = reserve_download_path(folder, "notes-export.txt");
  auto third = reserve_download_path(folder, "../notes-export.txt");
  ASSERT_TRUE(second && third);
  EXPECT_EQ(*second, folder + "/notes-export (1).txt");
  EXPECT_EQ(*third, folder + "/notes-export (2).txt");
  std::ifstream in(*first);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST_F(DownloadFolder, FailsWhereNothingCanBeCreated) {
  const auto file = root_ / "not-a-folder";
  { std::ofstream(file) << "x"; }
  // The parent is a regular file, so the failure must come back as an empty result.
  EXPECT_FALSE(reserve_download_path(file.string(), "a.txt"));
}

TEST(Downloads, PayloadIsJson) {
  EXPECT_EQ(download_payload("a \"b\".txt", "/home/x/Downloads/a \"b\".txt"),
            "{\"name\":\"a \\\"b\\\".txt\",\"path\":\"/home/x/Downloads/a \\\"b\\\".txt\"}");
}

}  // namespace
}  // namespace sonvera::shell
