/*
 * Checks that write_file_atomic replaces a file as a whole and cleans up after itself. Writers
 * race on one target while a reader keeps loading it, and the counters they share are judged once
 * the threads have been joined. A second test makes a write fail and looks at what stays in the
 * folder.
 */
#include "storage/blob_store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace sonvera::test {
namespace {

namespace fs = std::filesystem;

// Instances sharing one data folder may write the same output at once (a
// job taken over after its lease ran out): readers see one whole version.
TEST(BlobStore, ConcurrentWritersOfOneFileNeverMixTheirBytes) {
  TempDir dir;
  const fs::path target = dir.path() / "chapter.mp3";
  constexpr int kWriters = 6;
  constexpr std::size_t kSize = 256 * 1024;
  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::atomic<int> failed{0};
  std::thread reader([&] {
    while (writing) {
      std::error_code ec;
      if (!fs::exists(target, ec)) continue;
      std::string got;
      try {
        got = storage::BlobStore::read_file(target);
      } catch (const std::exception&) {
        continue;  // renamed over between the check and the open
      }
      // Each writer fills its file with a single letter, so a second letter or another size
      // betrays a mix. The size is tested first, so got[0] is read only when there are bytes.
      if (got.size() != kSize || got.find_first_not_of(got[0]) != std::string::npos) ++torn;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop changes it; the rest outlives the joins below.
    writers.emplace_back([&, w] {
      const std::string bytes(kSize, static_cast<char>('a' + w));
      for (int i = 0; i < 15; ++i) {
        try {
          storage::BlobStore::write_file_atomic(target, bytes);
        } catch (const std::exception&) {
          // Counted here, since an exception leaving a thread would end the whole program.
          ++failed;
        }
      }
    });
  }
  for (auto& t : writers) t.join();
  // Cleared only after the writers are done, so the reader overlaps with all of their writes.
  writing = false;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0) << "one writer's temporary was taken from under it";
  const std::string last = storage::BlobStore::read_file(target);
  ASSERT_EQ(last.size(), kSize);
  EXPECT_EQ(last.find_first_not_of(last[0]), std::string::npos);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "chapter.mp3") << "a temporary file was left";
  }
  EXPECT_EQ(files, 1u);
}

TEST(BlobStore, AFailedWriteLeavesNeitherFileNorTemporary) {
  TempDir dir;
  // The parent folder "missing" does not exist, and the failed write must not create it.
  EXPECT_THROW(storage::BlobStore::write_file_atomic(dir.path() / "missing" / "f", "x"),
               std::runtime_error);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace sonvera::test
