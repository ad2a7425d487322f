/*
 * Runs conversion jobs from a queue in the store, on worker threads that claim a job under a lease
 * and take it through its phases. A separate keeper thread renews the leases of the jobs listed in
 * running_ and raises a job's lost flag when the store says the lease is gone. The phases see that
 * flag, or a stop, through the callback in JobContext. mutex_ guards running_, workers_ and the
 * stop flags. On shutdown the workers are joined before the keeper, so jobs still winding down
 * keep their leases.
 */
#include "jobs/job_runner.hpp"

#include <malloc.h>

#include <algorithm>
#include <chrono>

#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::jobs {

namespace st = store::status;

namespace {

// The queue lives in a database that may be away for a moment (a restart,
// a network hiccup): workers say so and try again rather than die.
template <typename F>
bool store_call(const char* what, F&& f) {
  // A failure is only logged and returned as false; whatever f was to set keeps its earlier value,
  // so callers start with the cautious one.
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    log_job_state("queue", std::string(what) + " failed", e.what());
    return false;
  }
}

}  // namespace

JobRunner::JobRunner(store::Store& store, storage::BlobStore& blobs, Pipeline& pipeline,
                     Fetcher& fetcher, JobOptions options)
    : store_(store),
      blobs_(blobs),
      pipeline_(pipeline),
      fetcher_(fetcher),
      options_(options),
      instance_id_(util::random_hex(8)) {
  keeper_ = std::thread([this] { keeper(); });
}

JobRunner::~JobRunner() {
  // The keeper must outlast stop(), which waits for running jobs; only then is it told to close.
  stop();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  cv_.notify_all();
  keeper_.join();
}

void JobRunner::start(int workers) {
  // Zero or a negative count still starts one worker.
  const int n = std::max(1, workers);
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
    workers_ += n;
    // Passes the total, not this call's share: a start(3) after a start(2) sets 5.
    pipeline_.set_workers(workers_);
  }
  store_call("announcing the workers", [&] {
    // The announcement lasts three leases while the keeper repeats it about every third of one, so
    // several failed rounds pass before it expires.
    store_.register_workers(instance_id_, workers_, util::now_ms() + 3 * options_.lease_ms);
  });
  // Numbering goes on from the threads already there, so each worker's owner name differs: after
  // two workers, the next is 2.
  const int first = static_cast<int>(threads_.size());
  for (int i = 0; i < n; ++i) threads_.emplace_back([this, i, first] { worker(first + i); });
}

void JobRunner::enqueue(const std::string& item_id) {
  store_call("queueing a job", [&] { store_.enqueue_job(item_id, util::now_ms()); });
  // Wakes all, because the keeper waits on the same variable and a single wake-up could go to it
  // alone.
  cv_.notify_all();
}

void JobRunner::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  // The mutex is free during the joins, since the workers need it to see the stop and to leave
  // running_. A second call finds no threads and does nothing more.
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard lock(mutex_);
  if (workers_ > 0) {
    // This instance's workers no longer count toward anyone's share.
    store_call("withdrawing the workers",
               [&] { store_.register_workers(instance_id_, 0, util::now_ms()); });
  }
  workers_ = 0;
}

void JobRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_ && workers_ == 0) return;
    // Stays true if the store cannot be asked, so a failed look at the queue does not pass for an
    // empty one.
    bool waiting = true;
    if (running_.empty()) {
      lock.unlock();
      store_call("looking at the queue", [&] { waiting = store_.job_waiting(util::now_ms()); });
      lock.lock();
      // running_ is tested again because a worker may have registered a job while the lock was
      // released.
      if (!waiting && running_.empty()) return;
    }
    // The short limit matters: enqueue does not signal this variable, so the queue has to be
    // looked at again.
    idle_cv_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

bool JobRunner::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void JobRunner::keeper() {
  std::unique_lock lock(mutex_);
  // Renewing at a third of the lease leaves room for a missed round: 60000 ms gives 20000 ms. The
  // floor of 1 keeps a tiny lease from making the loop spin.
  const auto period = std::chrono::milliseconds(std::max<std::int64_t>(1, options_.lease_ms / 3));
  while (!closing_) {
    // Any wake-up, a new job's included, leads to a renewal; an early one does no harm.
    cv_.wait_for(lock, period);
    if (closing_) return;
    lock.unlock();
    renew_all();
    lock.lock();
  }
}

void JobRunner::renew_all() {
  std::vector<std::pair<std::string, Running>> held;
  int workers = 0;
  {
    std::lock_guard lock(mutex_);
    // Works on a copy so that slow store calls do not hold the mutex. The shared flag stays alive
    // even if the job ends and leaves running_ meanwhile.
    held.assign(running_.begin(), running_.end());
    workers = workers_;
  }
  const std::int64_t until = util::now_ms() + options_.lease_ms;
  if (workers > 0) {
    store_call("announcing the workers", [&] {
      store_.register_workers(instance_id_, workers, util::now_ms() + 3 * options_.lease_ms);
    });
  }
  for (const auto& [item_id, run] : held) {
    bool kept = true;
    if (!store_call("renewing a lease",
                    [&] { kept = store_.renew_job(item_id, run.owner, until); }))
      continue;  // try again next round; the lease has time left
    // exchange returns the old value, so the loss is logged once however many rounds follow.
    if (!kept && !run.lost->exchange(true)) {
      log_job_state(item_id, "lease lost", "another worker has the job now");
    }
  }
}

void JobRunner::worker(int index) {
  const std::string owner = instance_id_ + "/" + std::to_string(index);
  for (;;) {
    if (stopping()) return;
    std::optional<store::Store::JobClaim> claim;
    store_call("taking a job",
               [&] { claim = store_.claim_job(owner, util::now_ms(), options_.lease_ms); });
    // A failed store call also leaves the claim empty, so the worker waits poll_ms before trying
    // again.
    if (!claim) {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::milliseconds(options_.poll_ms));
      continue;
    }
    process(claim->item_id, owner);
    // A conversion's text and audio buffers are large and freed together:
    // give them back to the system rather than keep the peak resident.
    malloc_trim(0);
  }
}

// Runs the job on the calling thread and returns quietly if it cannot be claimed. Unlike in
// worker, a store error while claiming reaches the caller.
void JobRunner::run_now(const std::string& item_id) {
  const std::string owner = instance_id_ + "/now";
  if (!store_.claim_this_job(item_id, owner, util::now_ms(), options_.lease_ms)) return;
  process(item_id, owner);
}

void JobRunner::process(const std::string& item_id, const std::string& owner) {
  auto lost = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(mutex_);
    // Must happen before the work starts, as the keeper renews only what is listed here.
    running_[item_id] = {owner, lost};
  }
  auto done = [&] {
    {
      std::lock_guard lock(mutex_);
      running_.erase(item_id);
    }
    idle_cv_.notify_all();
  };
  try {
    run_leased(item_id, owner, *lost);
  } catch (const std::exception& e) {
    log_job_state(item_id, "stopped", e.what());  // the lease runs out; another worker resumes
  }
  done();
}

void JobRunner::run_leased(const std::string& item_id, const std::string& owner,
                           const std::atomic<bool>& lost) {
  auto item = store_.get_item_any_user(item_id);
  // The item may have been deleted or already settled since it was queued; then only the queue
  // entry is closed.
  if (!item || !st::in_progress(item->status)) {
    store_.finish_job(item_id, owner);
    return;
  }
  // Counted before the work, so a crash halfway still uses up an attempt. With max_attempts 3, a
  // count of 4 ends the item as an error.
  int attempt = store_.start_attempt(item_id);
  if (attempt > options_.max_attempts) {
    store_.set_item_status(item_id, st::kError, "the conversion was interrupted repeatedly",
                           util::now_ms());
    log_job_state(item_id, st::kError, "interrupted repeatedly");
    return;
  }
  // The callback holds lost by reference; process keeps the flag alive until this method has
  // returned.
  const JobContext ctx{store_,   blobs_,   pipeline_,
                       fetcher_, options_, [this, &lost] { return stopping() || lost; }};
  const JobOutcome outcome = run_phases(ctx, *item);
  if (lost) return;  // the job is another worker's now, to finish or to fail
  switch (outcome.end) {
    case JobOutcome::End::Complete:
      store_.finish_job(item_id, owner);
      break;
    case JobOutcome::End::Stopped:
      // Run again at the next start: a clean stop is no failed attempt.
      store_.reset_attempts(item_id);
      // Released after the reset, so that the reset cannot wipe an attempt counted by the next
      // holder.
      store_.release_job(item_id, owner);
      break;
    case JobOutcome::End::Abandoned:
      log_job_state(item_id, "abandoned", "item deleted");
      break;
    case JobOutcome::End::Failed:
      // Looked up again because the item may have been deleted during the run. The item gets the
      // reason, the log the phase and detail.
      if (store_.get_item_any_user(item_id)) {
        store_.set_item_status(item_id, st::kError, outcome.reason, util::now_ms());
        log_job_state(item_id, st::kError,
                      std::string(phase_name(outcome.phase)) + ": " + outcome.detail);
      }
      break;
  }
}

}  // namespace sonvera::jobs
