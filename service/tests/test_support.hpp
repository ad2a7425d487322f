// Shared pieces of the service tests: a temporary data folder, a fake
// conversion pipeline, an in-process service and a web site of the test's
// own, each on a free port.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "http/server.hpp"
#include "jobs/fetcher.hpp"
#include "jobs/job_runner.hpp"
#include "jobs/pipeline.hpp"
#include "storage/blob_store.hpp"
#include "store/sqlite_store.hpp"
#include "wait_until.hpp"

namespace sonvera::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Splits text on blank lines into paragraphs; lines starting with "# " open a
// chapter. Narration "lasts" kWordMs a word and writes a fake MP3 of
// kAudioBytesBefore bytes plus one a millisecond. A document containing
// "BROKEN" fails extraction. While `hold` is set, extraction waits until
// release() is called, or gives up after kWaitDeadline.
class FakePipeline final : public jobs::Pipeline {
 public:
  static constexpr std::int64_t kWordMs = 300;
  static constexpr std::int64_t kAudioBytesBefore = 1000;

  convert::Document extract(std::string_view bytes, std::string_view content_type,
                            std::string_view name, const convert::ReadLimits& limits) override;
  convert::Narration narrate(const convert::Chapter& chapter, std::string_view voice,
                             const convert::NarrateOptions& options,
                             const std::filesystem::path& out_mp3) override;
  nlohmann::json details(const convert::Chapter& chapter, const convert::Narration& narration,
                         const convert::ChapterDetailsMeta& meta) override;

  void hold();
  void release();
  // Waits until `count` extractions are held (kWaitDeadline at most);
  // returns the names those held read.
  std::multiset<std::string> wait_until_held(std::size_t count = 1);
  std::atomic<int> narrations{0};

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool hold_ = false;
  std::multiset<std::string> held_;
};

// Fetches from a table instead of the network.
class FakeFetcher final : public jobs::Fetcher {
 public:
  jobs::Fetched fetch(const std::string& url) override;
  std::map<std::string, jobs::Fetched> pages;
};

// The whole service on 127.0.0.1 and a free port.
class ServiceHarness {
 public:
  explicit ServiceHarness(http::ServerConfig cfg = {}, jobs::Pipeline* pipeline = nullptr,
                          jobs::Fetcher* fetcher = nullptr);
  ~ServiceHarness();

  httplib::Client client() const;
  // Creates an account and signs in; returns the token.
  std::string add_user_and_login(const std::string& email,
                                 const std::string& password = "pw-123456");
  std::string login(const std::string& email, const std::string& password);

  int port = 0;
  TempDir dir;
  std::unique_ptr<storage::BlobStore> blobs;
  std::unique_ptr<store::SqliteStore> store;
  FakePipeline fake_pipeline;
  FakeFetcher fake_fetcher;
  std::unique_ptr<jobs::JobRunner> jobs;
  std::unique_ptr<http::Server> server;

 private:
  std::thread thread_;
};

// A web site of the test's own on 127.0.0.1 and a free port, serving from
// start() to the end of its scope. Routes go on `server` before start().
class LocalSite {
 public:
  LocalSite() = default;
  ~LocalSite();
  LocalSite(const LocalSite&) = delete;
  LocalSite& operator=(const LocalSite&) = delete;

  // The address of `path` once the site answers. Throws when it cannot bind
  // or does not start within kWaitDeadline.
  std::string start(const std::string& path = "/");

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
};

// The same address of the test's own site, its host given by name
// ("localhost") instead of by number.
inline std::string with_host_name(std::string loopback_url) {
  return loopback_url.replace(loopback_url.find("127.0.0.1"), 9, "localhost");
}

httplib::Headers auth(const std::string& token);
nlohmann::json body_json(const httplib::Result& r);

}  // namespace sonvera::test
