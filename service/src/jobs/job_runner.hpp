// Runs conversions on worker threads: source → extraction → previews of every
// chapter → full narrations. State lives in the store, so a job cut off by a
// stop is picked up again at the next start.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/fetcher.hpp"
#include "jobs/pipeline.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::jobs {

struct JobOptions {
  std::int64_t preview_limit_ms = convert::kPreviewLimitMs;
  int max_attempts = 3;  // runs of one job before a repeated interruption counts as failure
};

class JobRunner {
 public:
  JobRunner(store::Store& store, storage::BlobStore& blobs, Pipeline& pipeline, Fetcher& fetcher,
            JobOptions options = {});
  ~JobRunner();

  // Starts the workers and queues every job left in progress.
  void start(int workers = 1);
  void enqueue(const std::string& item_id);
  // Finishes the step in hand, then stops; queued jobs stay in the store.
  void stop();
  // Blocks until no job is queued or running (for tests and the demo seed).
  void wait_idle();
  // Runs one job on the calling thread.
  void run_now(const std::string& item_id);

 private:
  void worker();
  void process(const std::string& item_id);
  bool stopping() const;

  store::Store& store_;
  storage::BlobStore& blobs_;
  Pipeline& pipeline_;
  Fetcher& fetcher_;
  JobOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<std::string> queue_;
  int running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Reads the bytes of a stored upload for a conversion.
std::string content_type_for_name(const std::string& name);

}  // namespace sonvera::jobs
