#include <gtest/gtest.h>

#include "jobs/job_runner.hpp"
#include "test_support.hpp"
#include "util/crypto.hpp"

namespace sonvera::test {
namespace {

namespace st = store::status;

class JobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util::use_minimal_password_cost_for_tests();
    blobs = std::make_unique<storage::BlobStore>(dir.path());
    db = std::make_unique<store::SqliteStore>(dir.path() / "s.db");
    user = db->create_user("a@x", "h");
  }

  std::string add_item(const std::string& status, const std::string& url) {
    store::Item it;
    it.id = util::random_hex(12);
    it.user_id = user.id;
    it.status = status;
    it.source_url = url;
    it.media_key = util::random_hex(16);
    db->create_item(it);
    return it.id;
  }

  std::unique_ptr<jobs::JobRunner> runner(jobs::JobOptions opts = {}) {
    return std::make_unique<jobs::JobRunner>(*db, *blobs, pipeline, fetcher, opts);
  }

  TempDir dir;
  std::unique_ptr<storage::BlobStore> blobs;
  std::unique_ptr<store::SqliteStore> db;
  store::User user;
  FakePipeline pipeline;
  FakeFetcher fetcher;
};

TEST_F(JobsTest, ConvertsAFetchedPageWithPreviewsBeforeFullNarrations) {
  std::string words;  // five sentences of 15 s of fake audio each
  for (int i = 0; i < 250; ++i) words += "word" + std::to_string(i) + (i % 50 == 49 ? "\n" : " ");
  fetcher.pages["https://example.org/a"] = {"# One\n" + words + "\n\n# Two\nshort text here\n",
                                            "text/plain", "https://example.org/a"};
  auto id = add_item(st::kInitializing, "https://example.org/a");
  jobs::JobOptions opts;
  opts.preview_limit_ms = 60000;
  runner(opts)->run_now(id);

  auto item = db->get_item_any_user(id);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
  EXPECT_TRUE(item->listed);
  EXPECT_EQ(item->word_count, 253);
  ASSERT_EQ(item->chapters.size(), 2u);
  for (const auto& c : item->chapters) {
    EXPECT_EQ(c.preview_status, store::audio_status::kComplete);
    EXPECT_EQ(c.full_status, store::audio_status::kComplete);
    EXPECT_TRUE(std::filesystem::exists(blobs->chapter_audio(id, c.chapter_id, true)));
  }
  // The long chapter's preview stops near the limit; the short one is whole at once.
  EXPECT_EQ(item->chapters[0].preview_duration_ms, 60000);
  EXPECT_EQ(item->chapters[0].full_duration_ms, 75000);
  EXPECT_EQ(pipeline.narrations.load(), 3);  // preview c1, preview c2 (= full), full c1
}

TEST_F(JobsTest, FailuresEndAsErrorWithTheReasonKept) {
  fetcher.pages["https://example.org/broken"] = {"BROKEN", "text/plain", ""};
  struct Case {
    std::string url;
    std::string reason_part;
  } cases[] = {{"https://example.org/missing", "404"},
               {"https://example.org/broken", "cannot read"}};
  for (const auto& c : cases) {
    auto id = add_item(st::kInitializing, c.url);
    runner()->run_now(id);
    auto item = db->get_item_any_user(id);
    EXPECT_EQ(item->status, st::kError) << c.url;
    EXPECT_NE(item->error_reason.find(c.reason_part), std::string::npos) << item->error_reason;
    EXPECT_FALSE(item->listed);
  }
}

TEST_F(JobsTest, AFailureOfTheServiceItselfIsReportedWithoutItsDetails) {
  store::Item it;
  it.id = util::random_hex(12);
  it.user_id = user.id;
  it.status = st::kInitializing;
  it.upload_key = "uploads/gone/a.pdf";  // its file was never stored
  it.media_key = util::random_hex(16);
  db->create_item(it);
  runner()->run_now(it.id);
  auto item = db->get_item_any_user(it.id);
  EXPECT_EQ(item->status, st::kError);
  EXPECT_EQ(item->error_reason, "The conversion failed on the service.");
}

TEST_F(JobsTest, StartResumesJobsLeftInProgressFromTheStoredSource) {
  auto id = add_item(st::kExtracted, "https://gone.example.org/");  // not fetchable any more
  blobs->save_source(id, "kept source text", {"text/plain", "a.txt"});
  auto r = runner();
  r->start(1);
  r->wait_idle();
  r->stop();
  auto item = db->get_item_any_user(id);
  EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
}

TEST_F(JobsTest, AJobInterruptedTooOftenEndsAsError) {
  auto id = add_item(st::kDownloaded, "https://example.org/x");
  blobs->save_source(id, "text", {"text/plain", "a.txt"});
  for (int i = 0; i < 3; ++i) db->start_attempt(id);  // three runs that never finished
  runner()->run_now(id);
  EXPECT_EQ(db->get_item_any_user(id)->status, st::kError);
}

TEST_F(JobsTest, DeletingTheItemDuringTheJobLeavesNoFiles) {
  fetcher.pages["https://example.org/a"] = {"some text", "text/plain", ""};
  auto id = add_item(st::kInitializing, "https://example.org/a");
  pipeline.hold();
  auto r = runner();
  r->start(1);
  r->enqueue(id);
  pipeline.wait_until_held();  // the source is stored, extraction waits
  ASSERT_TRUE(db->delete_item(user.id, id));
  blobs->remove_item(id);
  pipeline.release();
  r->wait_idle();
  r->stop();
  EXPECT_FALSE(db->get_item_any_user(id));
  EXPECT_FALSE(std::filesystem::exists(blobs->item_dir(id)));
}

}  // namespace
}  // namespace sonvera::test
