/*
 * Runs conversion jobs against a SQLite store and a file store in a temporary directory, with a
 * fake pipeline and a fake fetcher in place of narration and the network. A test writes an item
 * row, then drives the job through run_now, through started workers, or through run_phases with
 * its own stop callback, and reads the row back to judge the result. The database row and the
 * stored source are what one run hands to the next, which is how the tests on resuming, leases and
 * several instances work. The Fetcher tests at the end use CurlFetcher against a small HTTP site
 * on this machine.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "domain/library.hpp"
#include "jobs/job_runner.hpp"
#include "test_support.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::test {
namespace {

namespace st = store::status;

class JobsTest : public ::testing::Test {
 protected:
  // The database sits in the same temporary directory as the blobs. Tests with a second instance
  // open s.db again by that name, so the two places must agree.
  void SetUp() override {
    util::use_minimal_password_cost_for_tests();
    blobs = std::make_unique<storage::BlobStore>(dir.path());
    db = std::make_unique<store::SqliteStore>(dir.path() / "s.db");
    user = db->create_user("a@x", "h");
  }

  // Writes just the row: no source is stored and nothing is queued. The test itself decides
  // whether a page exists for the URL and how the job is set going.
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

  // Builds a new runner over the fixture's stores without starting its workers. The test either
  // calls run_now for one item or start for the background threads.
  std::unique_ptr<jobs::JobRunner> runner(jobs::JobOptions opts = {}) {
    return std::make_unique<jobs::JobRunner>(*db, *blobs, pipeline, fetcher, opts);
  }

  // Declared first so that it is destroyed last, after the database and blob store whose files lie
  // inside it.
  TempDir dir;
  std::unique_ptr<storage::BlobStore> blobs;
  std::unique_ptr<store::SqliteStore> db;
  store::User user;
  FakePipeline pipeline;
  FakeFetcher fetcher;
};

// Follows one page through to a complete, listed item and counts the narrations, so that work done
// twice shows up even when the final state is right.
TEST_F(JobsTest, ConvertsAFetchedPageWithPreviewsBeforeFullNarrations) {
  std::string words;  // five sentences of 15 s of fake audio each
  // A line break follows every fiftieth word (word49, word99, up to word249), which gives five
  // lines of 50 words.
  for (int i = 0; i < 250; ++i) words += "word" + std::to_string(i) + (i % 50 == 49 ? "\n" : " ");
  fetcher.pages["https://example.org/a"] = {"# One\n" + words + "\n\n# Two\nshort text here\n",
                                            "text/plain", "https://example.org/a"};
  auto id = add_item(st::kInitializing, "https://example.org/a");
  jobs::JobOptions opts;
  // 4 × 50 words is 200 words, or 60 s at 15 s a sentence. The limit falls exactly on a sentence
  // end, so the preview's length can be compared for equality below.
  opts.preview_limit_ms = 4 * 50 * FakePipeline::kWordMs;  // the first four sentences
  runner(opts)->run_now(id);

  auto item = db->get_item_any_user(id);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
  EXPECT_TRUE(item->listed);
  // 250 generated words plus the three of "short text here"; the words of the two headings are not
  // counted.
  EXPECT_EQ(item->word_count, 253);
  // An assertion that stops the test, because the chapters are indexed below.
  ASSERT_EQ(item->chapters.size(), 2u);
  for (const auto& c : item->chapters) {
    EXPECT_EQ(c.preview_status, store::audio_status::kComplete);
    EXPECT_EQ(c.full_status, store::audio_status::kComplete);
    EXPECT_TRUE(std::filesystem::exists(blobs->chapter_audio(id, c.chapter_id, true)));
  }
  // The long chapter's preview stops near the limit; the short one is whole at once.
  EXPECT_EQ(item->chapters[0].preview_duration_ms, opts.preview_limit_ms);
  EXPECT_EQ(item->chapters[0].full_duration_ms, 250 * FakePipeline::kWordMs);
  // The short chapter fits inside the preview limit, so its one narration serves as preview and
  // full audio. A fourth narration would mean that it was read twice.
  EXPECT_EQ(pipeline.narrations.load(), 3);  // preview c1, preview c2 (= full), full c1
}

// Covers a failure before anything is fetched and one after it. The first URL has no page in the
// fake fetcher; the second is fetched, but its text makes extraction fail.
TEST_F(JobsTest, FailuresEndAsErrorWithTheReasonKept) {
  fetcher.pages["https://example.org/broken"] = {"BROKEN", "text/plain", ""};
  struct Case {
    std::string url;
    // Compared as a part of the stored reason, so the wording around it may change.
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

// The item names an upload that is not in the blob store, so the fault lies with the service and
// not with the user's document.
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
  // Compares the whole sentence and not a part of it, so a file key or an exception text added to
  // the reason would fail here.
  EXPECT_EQ(item->error_reason, "The conversion failed on the service.");
}

// Nothing is enqueued: start has to find the unfinished row by itself. The fetcher has no page for
// this URL, so the job can complete only from the source saved beside the item.
TEST_F(JobsTest, StartResumesJobsLeftInProgressFromTheStoredSource) {
  auto id = add_item(st::kExtracted, "https://gone.example.org/");  // not fetchable any more
  blobs->save_source(id, "kept source text", {"text/plain", "a.txt"});
  auto r = runner();
  r->start(1);
  // Waiting comes before stop so that the resumed job has finished when the row is read.
  r->wait_idle();
  r->stop();
  auto item = db->get_item_any_user(id);
  EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
}

// Starts are counted in the database, so the limit also holds across runs that ended without a
// result. After three started attempts the next run gives up and records an error.
TEST_F(JobsTest, AJobInterruptedTooOftenEndsAsError) {
  auto id = add_item(st::kDownloaded, "https://example.org/x");
  // A readable source is in place, so the error cannot come from a failed download.
  blobs->save_source(id, "text", {"text/plain", "a.txt"});
  for (int i = 0; i < 3; ++i) db->start_attempt(id);  // three runs that never finished
  runner()->run_now(id);
  EXPECT_EQ(db->get_item_any_user(id)->status, st::kError);
}

// Holds the pipeline to catch the job between storing the source and extracting it, the moment at
// which a late write could bring the deleted item's directory back.
TEST_F(JobsTest, DeletingTheItemDuringTheJobLeavesNoFiles) {
  fetcher.pages["https://example.org/a"] = {"some text", "text/plain", ""};
  auto id = add_item(st::kInitializing, "https://example.org/a");
  // Must come before the job is enqueued, or extraction could be over before the test deletes the
  // item.
  pipeline.hold();
  auto r = runner();
  r->start(1);
  r->enqueue(id);
  ASSERT_EQ(pipeline.wait_until_held().size(), 1u);  // the source is stored, extraction waits
  ASSERT_TRUE(db->delete_item(user.id, id));
  // Row and files are both gone before the pipeline is released. Whatever the job writes after
  // that would recreate the directory and fail the last check.
  blobs->remove_item(id);
  pipeline.release();
  r->wait_idle();
  r->stop();
  EXPECT_FALSE(db->get_item_any_user(id));
  EXPECT_FALSE(std::filesystem::exists(blobs->item_dir(id)));
}

// Four jobs of one user are queued ahead of one job of another. If the first user could fill all
// three workers, the URL ending in /2 would be held in place of the other user's.
TEST_F(JobsTest, OneUsersQueueLeavesAWorkerForAnotherUsersJob) {
  auto other = db->create_user("b@x", "h");
  auto r = runner();
  // With the pipeline held, no job can finish and free its worker, so the set of held URLs shows
  // how the workers were shared out.
  pipeline.hold();
  r->start(3);
  auto queue = [&](const std::string& user_id, const std::string& url) {
    // The page is registered before the item is enqueued, because a waiting worker may fetch it at
    // once.
    fetcher.pages[url] = {"some words here", "text/plain", ""};
    store::Item it;
    it.id = util::random_hex(12);
    it.user_id = user_id;
    it.status = st::kInitializing;
    it.source_url = url;
    it.media_key = util::random_hex(16);
    db->create_item(it);
    r->enqueue(it.id);
    return it.id;
  };
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(queue(user.id, "https://a.example.org/" + std::to_string(i)));
    if (i == 0) r->enqueue(ids[0]);  // queued twice: still one run
  }
  ids.push_back(queue(other.id, "https://b.example.org/0"));

  // Three workers: the first user's jobs take two, the other user's the third.
  EXPECT_EQ(pipeline.wait_until_held(3),
            (std::multiset<std::string>{"https://a.example.org/0", "https://a.example.org/1",
                                        "https://b.example.org/0"}));
  pipeline.release();
  r->wait_idle();
  r->stop();
  // Once released, the two jobs that had to wait complete as well: the share delays a user's jobs
  // and drops none.
  for (const auto& id : ids) EXPECT_EQ(db->get_item_any_user(id)->status, st::kComplete);
}

// Calls run_phases directly, without a runner. The item then keeps the status of the last phase
// that finished, whereas run_now turns the same failures into the error status.
TEST_F(JobsTest, AFailedPhaseIsNamedAndWhatTheEarlierPhasesStoredStays) {
  fetcher.pages["https://example.org/broken"] = {"BROKEN", "text/plain", ""};
  const struct {
    const char* url;
    jobs::Phase phase;
    // Whether the source is in the blob store afterwards: not when fetching it failed, but kept
    // when the failure came in extraction.
    bool source_kept;
    const char* status;
  } cases[] = {
      {"https://example.org/missing", jobs::Phase::Source, false, st::kInitializing},
      {"https://example.org/broken", jobs::Phase::Extract, true, st::kDownloaded},
  };
  jobs::JobOptions opts;
  for (const auto& c : cases) {
    auto id = add_item(st::kInitializing, c.url);
    // The last member is the stop question; answering false each time lets the phases run until
    // they end or fail.
    const jobs::JobContext ctx{*db, *blobs, pipeline, fetcher, opts, [] { return false; }};
    const auto outcome = jobs::run_phases(ctx, *db->get_item_any_user(id));
    EXPECT_EQ(outcome.end, jobs::JobOutcome::End::Failed) << c.url;
    EXPECT_EQ(outcome.phase, c.phase) << c.url;
    EXPECT_FALSE(outcome.reason.empty()) << c.url;
    EXPECT_EQ(blobs->load_source(id).has_value(), c.source_kept) << c.url;
    EXPECT_EQ(db->get_item_any_user(id)->status, c.status) << c.url;
  }
}

// Stops a job after its first chapter, checks what was saved, then runs it again from the database
// alone.
TEST_F(JobsTest, AStopEndsTheJobBetweenChaptersAndTheNextRunCompletesIt) {
  fetcher.pages["https://example.org/two"] = {"# One\nfirst words\n\n# Two\nsecond words\n",
                                              "text/plain", ""};
  auto id = add_item(st::kInitializing, "https://example.org/two");
  jobs::JobOptions opts;
  // Counts how often the job asks whether to stop. The first answer is 1 > 1, false, and the
  // second 2 > 1, true, which lets exactly one chapter through.
  int asked = 0;
  const jobs::JobContext stopping{
      *db, *blobs, pipeline, fetcher, opts, [&] { return ++asked > 1; }};  // after one chapter
  const auto first = jobs::run_phases(stopping, *db->get_item_any_user(id));
  EXPECT_EQ(first.end, jobs::JobOutcome::End::Stopped);
  EXPECT_EQ(first.phase, jobs::Phase::Previews);
  auto item = db->get_item_any_user(id);
  // The status stays at the last finished phase, and the item is not listed while a preview is
  // outstanding. The finished chapter's own status is what marks its progress.
  EXPECT_EQ(item->status, st::kExtracted);
  EXPECT_FALSE(item->listed);
  ASSERT_EQ(item->chapters.size(), 2u);
  EXPECT_EQ(item->chapters[0].preview_status, store::audio_status::kComplete);
  EXPECT_NE(item->chapters[1].preview_status, store::audio_status::kComplete);

  fetcher.pages.clear();  // the stored source is read again, not fetched
  const jobs::JobContext running{*db, *blobs, pipeline, fetcher, opts, [] { return false; }};
  // The item is read from the database again, so the second run sees the chapter that the first
  // one saved.
  const auto second = jobs::run_phases(running, *db->get_item_any_user(id));
  EXPECT_EQ(second.end, jobs::JobOutcome::End::Complete) << second.detail;
  item = db->get_item_any_user(id);
  EXPECT_EQ(item->status, st::kComplete);
  EXPECT_TRUE(item->listed);
}

// Tests both sides of the cap: five words with a cap of five complete, and six words fail with
// their count in the reason.
TEST_F(JobsTest, ADocumentOverTheWordCapFailsWithItsReason) {
  jobs::JobOptions opts;
  opts.max_words = 5;
  struct Case {
    std::string text;
    const char* status;
  } cases[] = {{"one two three\nfour five", st::kComplete},
               {"one two three\nfour five six", st::kError}};
  for (const auto& c : cases) {
    // The text's length makes the URL unique: 23 bytes for the first case and 27 for the second.
    const std::string url = "https://example.org/" + std::to_string(c.text.size());
    fetcher.pages[url] = {c.text, "text/plain", ""};
    auto id = add_item(st::kInitializing, url);
    runner(opts)->run_now(id);
    auto item = db->get_item_any_user(id);
    EXPECT_EQ(item->status, c.status) << c.text;
    if (item->status == st::kError) {
      EXPECT_NE(item->error_reason.find("too long to convert: it has 6 words"), std::string::npos)
          << item->error_reason;
    }
  }
}

// A source that cannot be stored takes its new item with it.
TEST_F(JobsTest, AnItemWhoseSourceCannotBeStoredIsNotLeftBehind) {
  // The same request is used twice below, so the file name alone decides between failure and
  // success.
  domain::NewItem fresh{user.id, user.voice, "mail:notes.txt", {}, {}};
  // The name contains the byte 0xFF, which cannot occur in UTF-8, and storing the source throws.
  // The item row must then be gone from both the user's list and the processing queue.
  EXPECT_THROW((void)domain::create_item_with_source(*db, *blobs, fresh, "text",
                                                     {"text/plain", "notes-\xff.txt"}, 1),
               std::exception);
  EXPECT_TRUE(db->list_items(user.id).empty());
  EXPECT_TRUE(db->processing_queue(user.id, 0).empty());
  const store::Item kept =
      domain::create_item_with_source(*db, *blobs, fresh, "text", {"text/plain", "notes.txt"}, 1);
  EXPECT_TRUE(blobs->load_source(kept.id));
  // Exactly one entry: the failed attempt before it left nothing in the queue.
  EXPECT_EQ(db->processing_queue(user.id, 0).size(), 1u);
}

// Several instances on one database: each job is run by exactly one worker
// of one of them.
TEST_F(JobsTest, TwoInstancesOnOneStoreRunEveryJobOnce) {
  // A second connection to the same database file stands for another instance. The two runners
  // share no queue in memory, so the database has to settle who runs what.
  store::SqliteStore second_db(dir.path() / "s.db");
  jobs::JobOptions opts;
  // A short poll keeps the test quick; the jobs are not enqueued, so the runners have to find them
  // in the database.
  opts.poll_ms = 10;
  jobs::JobRunner one(*db, *blobs, pipeline, fetcher, opts);
  jobs::JobRunner two(second_db, *blobs, pipeline, fetcher, opts);
  std::vector<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    const std::string url = "https://example.org/doc" + std::to_string(i);
    fetcher.pages[url] = {"a few words of document " + std::to_string(i), "text/plain", ""};
    ids.push_back(add_item(st::kInitializing, url));
  }
  one.start(2);
  two.start(2);
  one.wait_idle();
  two.wait_idle();
  one.stop();
  two.stop();
  for (const auto& id : ids) {
    auto item = db->get_item_any_user(id);
    EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
    EXPECT_EQ(item->chapters.size(), 1u);
  }
  // The count is the real proof. A job run by both instances could still end complete with one
  // chapter, but it would push the narrations above 20.
  EXPECT_EQ(pipeline.narrations.load(), 20) << "one short chapter each, narrated once";
}

// An instance died holding a job: once its lease runs out another instance
// takes the job and carries on from what the dead one had finished.
TEST_F(JobsTest, AJobOfADeadInstanceIsResumedAfterItsLease) {
  fetcher.pages["https://example.org/three"] = {
      "# One\nfirst words\n\n# Two\nsecond words\n\n# Three\nthird words\n", "text/plain", ""};
  auto id = add_item(st::kInitializing, "https://example.org/three");
  jobs::JobOptions opts;
  opts.poll_ms = 10;
  // The claim below is made for "dead/0" and nobody renews it, so the job comes free about 300 ms
  // later.
  opts.lease_ms = 300;
  // The dead instance: took the job, narrated one chapter, and was gone,
  // killed in the middle of writing a file.
  ASSERT_TRUE(db->claim_this_job(id, "dead/0", util::now_ms(), opts.lease_ms));
  // As in the test of a stop, the second question is answered with true, which leaves one chapter
  // of three narrated.
  int asked = 0;
  const jobs::JobContext dying{*db, *blobs, pipeline, fetcher, opts, [&] { return ++asked > 1; }};
  ASSERT_EQ(jobs::run_phases(dying, *db->get_item_any_user(id)).end,
            jobs::JobOutcome::End::Stopped);
  const int narrated_before = pipeline.narrations.load();
  EXPECT_EQ(narrated_before, 1);
  // Takes the name from the blob store's own helper, so the leftover looks exactly like a
  // temporary file of chapter c1's full audio.
  const auto half_written =
      storage::BlobStore::temporary_beside(blobs->chapter_audio(id, "c1", true));
  // Written under another name and then renamed, because an atomic write would not leave a
  // temporary file of its own behind.
  storage::BlobStore::write_file_atomic(half_written.string() + "x", "");
  std::filesystem::rename(half_written.string() + "x", half_written);

  store::SqliteStore other_db(dir.path() / "s.db");
  jobs::JobRunner survivor(other_db, *blobs, pipeline, fetcher, opts);
  survivor.start(2);
  // Polls the status and does not wait for idle: while the old lease still runs the survivor may
  // have nothing to do, and being idle would prove nothing.
  EXPECT_TRUE(wait_until([&] { return db->get_item_any_user(id)->status == st::kComplete; }));
  survivor.stop();
  auto item = db->get_item_any_user(id);
  EXPECT_EQ(item->status, st::kComplete) << item->error_reason;
  // Three chapters less the one already narrated. A count of three would mean that the finished
  // chapter was read again.
  EXPECT_EQ(pipeline.narrations.load() - narrated_before, 2) << "only the two chapters left";
  // Had the old owner come back to life, it could not extend its claim on a job that another
  // instance has taken.
  EXPECT_FALSE(db->renew_job(id, "dead/0", util::now_ms() + 1000)) << "the dead owner's lease";
  EXPECT_FALSE(std::filesystem::exists(half_written)) << "its half-written file is gone";
}

TEST(Fetcher, ADownloadTricklingBelowTheMinimumRateIsGivenUp) {
  // Shared between the server's thread and the test, hence atomic.
  std::atomic<bool> done{false};
  LocalSite site;
  site.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // Sends one byte every 50 ms, about 20 bytes a second against a minimum of 1024. The loop ends
    // after 400 bytes, some 20 s, even if nobody hangs up.
    res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
      // A few bytes a second until the reader goes away.
      for (int i = 0; i < 400 && !done && sink.is_writable(); ++i) {
        if (!sink.write("x", 1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      sink.done();
      return true;
    });
  });
  const std::string url = site.start("/slow");
  jobs::FetchLimits limits;
  limits.slow_window_s = 1;
  // Far longer than the one-second window, so the overall timeout cannot be what ends the
  // download.
  limits.timeout_s = 60;
  limits.allow_private_addresses = true;
  jobs::CurlFetcher fetcher(limits);
  std::string reason;
  try {
    fetcher.fetch(url);
  } catch (const jobs::FetchError& e) {
    reason = e.what();
  }
  // Ends the provider's loop, so that the site can shut down without waiting for the remaining
  // bytes.
  done = true;
  EXPECT_NE(reason.find("slower than 1024 bytes a second"), std::string::npos) << reason;
}

// Returns the message when the address was refused, and an empty string both on success and on any
// other fetch error. A quick call uses check, the other a full fetch.
std::string fetch_refusal(jobs::Fetcher& fetcher, const std::string& url, bool quick) {
  try {
    if (quick)
      fetcher.check(url);
    else
      (void)fetcher.fetch(url);
  } catch (const jobs::FetchError& e) {
    return e.why() == jobs::FetchError::Why::NotAllowed ? e.what() : "";
  }
  return "";
}

// The test's own site is on loopback: refused by number and by name, by the
// download and by the quick check, unless private addresses are allowed.
TEST(Fetcher, LocalAddressesAreRefusedByNumberAndByName) {
  LocalSite site;
  site.server.Get("/p", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("words", "text/plain");
  });
  const std::string url = site.start("/p");
  const std::string by_name = with_host_name(url);
  jobs::CurlFetcher strict;
  // Four combinations: the numeric and the named URL, each through the download and the quick
  // check.
  for (const auto& u : {url, by_name}) {
    for (bool quick : {false, true}) {
      const std::string reason = fetch_refusal(strict, u, quick);
      EXPECT_NE(reason.find("a loopback address"), std::string::npos) << u << ": " << reason;
    }
  }
  jobs::FetchLimits open;
  open.allow_private_addresses = true;
  jobs::CurlFetcher lenient(open);
  // The same URL works once private addresses are allowed, so the refusals above came from the
  // rule and not from a site that was down.
  EXPECT_EQ(lenient.fetch(url).bytes, "words");
  EXPECT_NO_THROW(lenient.check(url));
}

// A redirect is checked like the first address. Every address a test can
// reach is local, so here the rule refuses one of them only.
TEST(Fetcher, ARedirectToARefusedAddressIsRefused) {
  LocalSite site;
  // Known only once the site has started. The handler captures it by reference and reads it when a
  // request arrives, after it has been set below.
  int port = 0;
  site.server.Get("/hop", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.2:" + std::to_string(port) + "/p");
  });
  const std::string url = site.start("/hop");
  // Takes what follows the last colon; stoi stops at the slash, so ":8123/hop" gives 8123.
  port = std::stoi(url.substr(url.rfind(':') + 1));
  jobs::FetchLimits limits;
  // The rule returns the reason for a refusal, or nothing to let the address through. The first
  // hop passes, so the refusal has to come from the redirect's target.
  limits.address_rule = [](const sockaddr* a) -> std::optional<std::string_view> {
    const auto* in = reinterpret_cast<const sockaddr_in*>(a);
    // The family is tested before the IPv4 field is read. ntohl turns the address into host order,
    // where 0x7F000002 is 127, 0, 0, 2, the target of the redirect.
    if (a->sa_family == AF_INET && ntohl(in->sin_addr.s_addr) == 0x7F000002)
      return "a test address";
    return std::nullopt;
  };
  jobs::CurlFetcher fetcher(limits);
  for (bool quick : {false, true}) {
    const std::string reason = fetch_refusal(fetcher, url, quick);
    EXPECT_NE(reason.find("127.0.0.2 (a test address)"), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace sonvera::test
