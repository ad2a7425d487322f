#include "jobs/job_runner.hpp"

#include <malloc.h>

#include <algorithm>

#include "util/time.hpp"

namespace sonvera::jobs {

namespace st = store::status;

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
    log_job_state(item_id, st::kError, "interrupted repeatedly");
    return;
  }
  const JobContext ctx{store_,   blobs_,   pipeline_,
                       fetcher_, options_, [this] { return stopping(); }};
  const JobOutcome outcome = run_phases(ctx, *item);
  switch (outcome.end) {
    case JobOutcome::End::Complete:
      break;
    case JobOutcome::End::Stopped:
      // Run again at the next start: a clean stop is no failed attempt.
      store_.reset_attempts(item_id);
      break;
    case JobOutcome::End::Abandoned:
      log_job_state(item_id, "abandoned", "item deleted");
      break;
    case JobOutcome::End::Failed:
      if (store_.get_item_any_user(item_id)) {
        store_.set_item_status(item_id, st::kError, outcome.reason, util::now_ms());
        log_job_state(item_id, st::kError,
                      std::string(phase_name(outcome.phase)) + ": " + outcome.detail);
      }
      break;
  }
}

}  // namespace sonvera::jobs
