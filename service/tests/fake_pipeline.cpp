/*
 * Runs the service inside a test process: the HTTP server, the SQLite store and the job runner are
 * the service's own, while reading, narration and fetching default to predictable fakes. Text
 * becomes chapters, narration gives each word the same length, and the details record pairs those
 * times with the words. Extraction can be held so that a test sees a job midway; holding,
 * releasing and waiting share one mutex and condition variable. The harness starts the runner and
 * a listening thread, and ends both when destroyed.
 */
#include <fstream>
#include <random>
#include <sstream>

#include "test_support.hpp"
#include "util/crypto.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sonvera::test {

// Random numbers in the name keep test processes that run side by side out of each other's files.
TempDir::TempDir() {
  std::random_device rd;
  path_ =
      fs::temp_directory_path() / ("sonvera-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw for a failed removal; an exception leaving a destructor
  // would end the process.
  fs::remove_all(path_, ec);
}

// A "# " line starts a chapter, an empty line ends a paragraph, and another line with words is one
// sentence. The content type and the read limits are ignored.
convert::Document FakePipeline::extract(std::string_view bytes, std::string_view,
                                        std::string_view name, const convert::ReadLimits&) {
  {
    std::unique_lock lock(m_);
    // The name is entered before the wait, so wait_until_held can see it. The iterator lets the
    // erase below remove this entry alone when two documents share a name.
    auto me = held_.insert(std::string(name));
    cv_.notify_all();
    // After the deadline extraction goes on even if nobody called release.
    cv_.wait_for(lock, kWaitDeadline, [this] { return !hold_; });
    held_.erase(me);
  }
  if (bytes.find("BROKEN") != std::string_view::npos) {
    throw convert::ConvertError(convert::ConvertError::Kind::Broken, "cannot read this document");
  }
  convert::Document doc;
  doc.title = std::string(name);
  doc.document_type = "txt";
  doc.language = "en";
  std::istringstream in{std::string(bytes)};
  std::string line;
  convert::Paragraph para;
  auto flush = [&] {
    // Repeated empty lines add no empty paragraphs. Text before the first heading goes into a
    // chapter named "Start".
    if (para.sentences.empty()) return;
    if (doc.chapters.empty()) doc.chapters.push_back({"Start", 1, {}, {}});
    doc.chapters.back().paragraphs.push_back(std::move(para));
    // A moved-from paragraph need not be empty, so it is reset before reuse.
    para = {};
  };
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      flush();
      // A heading counts as a chapter even with no text under it, so such a document is not
      // refused as empty.
      doc.chapters.push_back({line.substr(2), 1, {}, {}});
      continue;
    }
    if (line.empty()) {
      flush();
      continue;
    }
    convert::Sentence s;
    std::istringstream words(line);
    std::string w;
    while (words >> w) s.words.push_back({w, 1});
    // A line of spaces gives no sentence, yet does not end the paragraph as an empty line does.
    if (!s.words.empty()) para.sentences.push_back(std::move(s));
  }
  // The last paragraph may have no empty line after it.
  flush();
  if (doc.chapters.empty()) {
    throw convert::ConvertError(convert::ConvertError::Kind::Empty, "no text");
  }
  return doc;
}

convert::Narration FakePipeline::narrate(const convert::Chapter& chapter, std::string_view,
                                         const convert::NarrateOptions& options,
                                         const fs::path& out_mp3) {
  ++narrations;
  convert::Narration n;
  std::int64_t t = 0;
  for (const auto& p : chapter.paragraphs) {
    for (const auto& s : p.sentences) {
      // The limit is tested between sentences, so a preview finishes the sentence it began and may
      // run past the limit.
      if (options.limit_ms && t >= *options.limit_ms) {
        n.is_preview = true;
        // This leaves one paragraph only; later ones stop at their first sentence, since t no
        // longer grows.
        break;
      }
      for (std::size_t i = 0; i < s.words.size(); ++i) {
        n.words.push_back({t, t + kWordMs});
        t += kWordMs;
      }
    }
  }
  n.duration_ms = t;
  n.word_count = n.words.size();
  // One byte per millisecond follows kAudioBytesBefore bytes, so tests can work out the file's
  // size from its word count.
  std::ofstream f(out_mp3, std::ios::binary);
  // Recognisable, position-dependent bytes so range reads can be checked.
  for (std::int64_t i = 0; i < kAudioBytesBefore + t; ++i) f.put(static_cast<char>('A' + i % 26));
  return n;
}

json FakePipeline::details(const convert::Chapter& chapter, const convert::Narration& narration,
                           const convert::ChapterDetailsMeta& meta) {
  json paragraphs = json::array();
  // Counts words across the whole chapter in the order narrate timed them, which is what matches
  // text to times.
  std::size_t k = 0;
  for (const auto& p : chapter.paragraphs) {
    json sentences = json::array();
    for (const auto& s : p.sentences) {
      // A preview has fewer times than the chapter has words; paragraphs past its end keep an
      // empty sentence list.
      if (k >= narration.words.size()) break;
      json words = json::array();
      for (const auto& w : s.words) {
        if (k >= narration.words.size()) break;
        words.push_back({{"start_ms", narration.words[k].start_ms},
                         {"end_ms", narration.words[k].end_ms},
                         {"text", w.text},
                         {"page", w.page}});
        ++k;
      }
      sentences.push_back({{"word_timestamps", words}});
    }
    paragraphs.push_back({{"sentence_timestamps", sentences}});
  }
  return {
      {"id", meta.id},
      {"images", json::array()},
      {"updated_at_ms", meta.updated_at_ms},
      {"is_preview", narration.is_preview},
      {"text", ""},
      {"timestamps",
       {{"start_ms", 0}, {"end_ms", narration.duration_ms}, {"paragraph_timestamps", paragraphs}}}};
}

void FakePipeline::hold() {
  std::lock_guard lock(m_);
  hold_ = true;
}

void FakePipeline::release() {
  {
    std::lock_guard lock(m_);
    // Changed under the mutex, so an extraction about to sleep cannot miss the wake-up that
    // follows.
    hold_ = false;
  }
  cv_.notify_all();
}

std::multiset<std::string> FakePipeline::wait_until_held(std::size_t count) {
  std::unique_lock lock(m_);
  // May end at the deadline with fewer names, so callers check the size of what they get.
  cv_.wait_for(lock, kWaitDeadline, [&] { return held_.size() >= count; });
  return held_;
}

jobs::Fetched FakeFetcher::fetch(const std::string& url) {
  auto it = pages.find(url);
  if (it == pages.end()) throw jobs::FetchError("the address answered with status 404");
  return it->second;
}

ServiceHarness::ServiceHarness(http::ServerConfig cfg, jobs::Pipeline* pipeline,
                               jobs::Fetcher* fetcher) {
  util::use_minimal_password_cost_for_tests();
  cfg.log_requests = false;
  cfg.http_threads = 8;
  blobs = std::make_unique<storage::BlobStore>(dir.path());
  store = std::make_unique<store::SqliteStore>(dir.path() / "service.db");
  // A pipeline or fetcher passed in is held by reference and must outlive the harness.
  jobs = std::make_unique<jobs::JobRunner>(*store, *blobs, pipeline ? *pipeline : fake_pipeline,
                                           fetcher ? *fetcher : fake_fetcher);
  server = std::make_unique<http::Server>(cfg, *store, *blobs, *jobs);
  // Port 0 lets the system pick a free one.
  port = server->bind("127.0.0.1", 0);
  if (port <= 0) throw std::runtime_error("cannot bind a test port");
  jobs->start(1);
  thread_ = std::thread([this] { server->listen(); });
  // The destructor does not run when a constructor throws, so the thread is joined here;
  // destroying it unjoined would end the process.
  if (!wait_until([this] { return server->is_running(); })) {
    server->stop();
    thread_.join();
    jobs->stop();
    throw std::runtime_error("the test service did not start");
  }
}

ServiceHarness::~ServiceHarness() {
  // Released first, so that a held extraction can finish before the runner is stopped.
  fake_pipeline.release();
  server->stop();
  thread_.join();
  jobs->stop();
}

httplib::Client ServiceHarness::client() const {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(10, 0);
  return c;
}

std::string ServiceHarness::login(const std::string& email, const std::string& password) {
  auto r = client().Post("/user/login", json({{"email", email}, {"password", password}}).dump(),
                         "application/json");
  if (!r || r->status != 200) throw std::runtime_error("login failed");
  return json::parse(r->body)["Authorization"].get<std::string>();
}

std::string ServiceHarness::add_user_and_login(const std::string& email,
                                               const std::string& password) {
  store->create_user(email, util::hash_password(password));
  return login(email, password);
}

std::string LocalSite::start(const std::string& path) {
  port_ = server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a test site");
  thread_ = std::thread([this] { server.listen_after_bind(); });
  if (!wait_until([this] { return server.is_running(); }))
    throw std::runtime_error("the test site did not start");
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

LocalSite::~LocalSite() {
  server.stop();
  // The thread exists only if start got as far as creating it.
  if (thread_.joinable()) thread_.join();
}

// The token is sent bare, with no "Bearer" before it.
httplib::Headers auth(const std::string& token) { return {{"Authorization", token}}; }

json body_json(const httplib::Result& r) {
  // No answer gives null and a malformed body a discarded value, so checks such as is_object fail
  // without a throw.
  if (!r) return json();
  return json::parse(r->body, nullptr, false);
}

}  // namespace sonvera::test
