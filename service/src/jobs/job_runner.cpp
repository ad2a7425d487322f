#include "jobs/job_runner.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "model/chapters.hpp"
#include "storage/upload_policy.hpp"
#include "util/time.hpp"

namespace sonvera::jobs {

namespace fs = std::filesystem;
namespace st = store::status;

namespace {

void log_state(const std::string& item_id, const std::string& state,
               const std::string& extra = {}) {
  std::fprintf(stderr, "job %s: %s%s%s\n", item_id.c_str(), state.c_str(),
               extra.empty() ? "" : " - ", extra.c_str());
}

// The item was deleted while we worked on it.
class Abandoned : public std::exception {};

}  // namespace

JobRunner::JobRunner(store::Store& store, storage::BlobStore& blobs, Pipeline& pipeline,
                     Fetcher& fetcher, JobOptions options)
    : store_(store), blobs_(blobs), pipeline_(pipeline), fetcher_(fetcher), options_(options) {}

JobRunner::~JobRunner() { stop(); }

void JobRunner::start(int workers) {
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
    workers_ += std::max(1, workers);
    for (const auto& id : store_.items_in_progress()) queue_locked(id);
  }
  for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { worker(); });
  cv_.notify_all();
}

void JobRunner::enqueue(const std::string& item_id) {
  {
    std::lock_guard lock(mutex_);
    queue_locked(item_id);
  }
  cv_.notify_all();
}

void JobRunner::queue_locked(const std::string& item_id) {
  if (running_items_.count(item_id) > 0) return;
  for (const auto& q : queue_)
    if (q.item_id == item_id) return;
  auto item = store_.get_item_any_user(item_id);
  if (item) queue_.push_back({item_id, item->user_id});
}

std::deque<JobRunner::Queued>::iterator JobRunner::next_locked() {
  const int per_user = std::max(1, workers_ - 1);
  return std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) {
    auto it = running_per_user_.find(q.user_id);
    return it == running_per_user_.end() || it->second < per_user;
  });
}

void JobRunner::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  workers_ = 0;
}

void JobRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_cv_.wait(lock, [this] { return (queue_.empty() && running_ == 0) || stop_; });
}

bool JobRunner::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void JobRunner::worker() {
  for (;;) {
    Queued job;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || next_locked() != queue_.end(); });
      if (stop_) return;
      auto it = next_locked();
      job = std::move(*it);
      queue_.erase(it);
      ++running_;
      ++running_per_user_[job.user_id];
      running_items_.insert(job.item_id);
    }
    process(job.item_id);
    // A conversion's text and audio buffers are large and freed together:
    // give them back to the system rather than keep the peak resident.
    malloc_trim(0);
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (--running_per_user_[job.user_id] == 0) running_per_user_.erase(job.user_id);
      running_items_.erase(job.item_id);
    }
    // A finished job may let another user's queued job start.
    cv_.notify_all();
    idle_cv_.notify_all();
  }
}

void JobRunner::run_now(const std::string& item_id) { process(item_id); }

void JobRunner::process(const std::string& item_id) {
  auto item = store_.get_item_any_user(item_id);
  if (!item || !st::in_progress(item->status)) return;
  int attempt = store_.start_attempt(item_id);
  if (attempt > options_.max_attempts) {
    store_.set_item_status(item_id, st::kError, "the conversion was interrupted repeatedly",
                           util::now_ms());
    log_state(item_id, st::kError, "interrupted repeatedly");
    return;
  }

  auto still_there = [&] {
    if (!store_.get_item_any_user(item_id)) {
      blobs_.remove_item(item_id);
      throw Abandoned();
    }
  };
  auto set_status = [&](const char* s) {
    still_there();
    store_.set_item_status(item_id, s, "", util::now_ms());
    log_state(item_id, s);
  };

  try {
    // 1. The source document, kept beside the outputs so a resumed job
    //    does not fetch it again.
    auto source = blobs_.load_source(item_id);
    if (!source) {
      std::string bytes;
      storage::SourceMeta meta;
      if (!item->upload_key.empty()) {
        auto upload = store_.find_upload(item->upload_key);
        if (!upload || upload->user_id != item->user_id) {
          throw std::runtime_error("the uploaded file is no longer stored");
        }
        bytes = storage::BlobStore::read_file(
            blobs_.upload_path(storage::upload_id_of_key(upload->key)));
        meta.content_type = upload->content_type;
        meta.name = upload->file_name;
      } else {
        Fetched f = fetcher_.fetch(item->source_url);
        bytes = std::move(f.bytes);
        meta.content_type = f.content_type;
        meta.name = f.final_url.empty() ? item->source_url : f.final_url;
      }
      still_there();
      blobs_.save_source(item_id, bytes, meta);
      source = std::make_pair(std::move(bytes), meta);
    }
    set_status(st::kDownloaded);

    // 2. Text and chapters.
    convert::Document doc =
        pipeline_.extract(source->first, source->second.content_type, source->second.name);
    if (const auto words = static_cast<std::int64_t>(doc.word_count());
        words > options_.max_words) {
      throw convert::ConvertError(convert::ConvertError::Kind::Unsupported,
                                  "The document is too long to convert: it has " +
                                      std::to_string(words) + " words, and the limit is " +
                                      std::to_string(options_.max_words) + ".");
    }
    const std::vector<model::NumberedChapter> flat = model::number_chapters(doc.chapters);
    store::Item ex;
    if (!doc.title.empty()) ex.title = doc.title;
    ex.document_type = doc.document_type;
    ex.language = doc.language.empty() ? "en" : doc.language;
    ex.num_pages = doc.num_pages;
    ex.pdf_title = doc.pdf_title;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      const model::Chapter& source_chapter = *flat[i].chapter;
      store::Chapter c;
      c.chapter_id = flat[i].id;
      c.parent_id = flat[i].parent_id;
      c.position = static_cast<int>(i);
      c.title = source_chapter.title;
      c.level = source_chapter.level;
      c.word_count = static_cast<std::int64_t>(source_chapter.word_count());
      c.estimated_audio_ms = model::estimated_audio_ms(source_chapter);
      ex.chapters.push_back(std::move(c));
    }
    ex.word_count = static_cast<std::int64_t>(doc.word_count());
    still_there();
    store_.set_item_extraction(item_id, ex, util::now_ms());
    set_status(st::kExtracted);

    // 3. A preview of every chapter first, so the item can be played soon;
    //    a chapter shorter than the preview limit is complete at once.
    auto narrate = [&](std::size_t i, bool full) {
      const auto& chapter = *flat[i].chapter;
      const std::string& cid = ex.chapters[i].chapter_id;
      convert::NarrateOptions opts;
      if (!full) opts.limit_ms = options_.preview_limit_ms;
      fs::path mp3 = blobs_.chapter_audio(item_id, cid, full);
      fs::create_directories(mp3.parent_path());
      convert::Narration n = pipeline_.narrate(chapter, item->voice, opts, mp3);
      convert::ChapterDetailsMeta meta{cid, util::now_ms()};
      nlohmann::json details = pipeline_.details(chapter, n, meta);
      storage::BlobStore::write_file_atomic(blobs_.chapter_details(item_id, cid, full),
                                            details.dump());
      still_there();
      store_.set_chapter_audio(item_id, cid, full, store::audio_status::kComplete, n.duration_ms,
                               util::now_ms());
      return n;
    };
    std::vector<bool> done_full(flat.size(), false);
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (stopping()) {  // resumed at the next start; a clean stop is no failed attempt
        store_.reset_attempts(item_id);
        return;
      }
      convert::Narration n = narrate(i, false);
      if (!n.is_preview) {
        const std::string& cid = ex.chapters[i].chapter_id;
        fs::copy_file(blobs_.chapter_audio(item_id, cid, false),
                      blobs_.chapter_audio(item_id, cid, true),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(blobs_.chapter_details(item_id, cid, false),
                      blobs_.chapter_details(item_id, cid, true),
                      fs::copy_options::overwrite_existing);
        store_.set_chapter_audio(item_id, cid, true, store::audio_status::kComplete, n.duration_ms,
                                 util::now_ms());
        done_full[i] = true;
      }
    }
    still_there();
    store_.set_item_listed(item_id, true, util::now_ms());
    log_state(item_id, "previews ready");

    // 4. Full narrations.
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (done_full[i]) continue;
      if (stopping()) {
        store_.reset_attempts(item_id);
        return;
      }
      narrate(i, true);
    }
    set_status(st::kComplete);
  } catch (const Abandoned&) {
    log_state(item_id, "abandoned", "item deleted");
  } catch (const std::exception& e) {
    // The reason is shown to the item's owner: reasons written for people
    // pass as they are; anything else (paths, library messages) only goes
    // to the log.
    const bool for_people = dynamic_cast<const convert::ConvertError*>(&e) != nullptr ||
                            dynamic_cast<const FetchError*>(&e) != nullptr;
    if (store_.get_item_any_user(item_id)) {
      store_.set_item_status(item_id, st::kError,
                             for_people ? e.what() : "The conversion failed on the service.",
                             util::now_ms());
      log_state(item_id, st::kError, e.what());
    }
  }
}

}  // namespace sonvera::jobs
