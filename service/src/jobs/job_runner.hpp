// Runs conversion jobs on worker threads: which job runs when (fairness
// between accounts), how often one is tried, and stopping. What a job does
// is its phases (pipeline.hpp); their results live in the store, so a job
// cut off by a stop is picked up again at the next start.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jobs/fetcher.hpp"
#include "jobs/pipeline.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::jobs {

// Several workers run jobs at once; one user's jobs take at most all but one
// of them, so another user's job never waits for all of a user's queue.
inline constexpr int kDefaultWorkers = 3;

class JobRunner {
 public:
  JobRunner(store::Store& store, storage::BlobStore& blobs, Pipeline& pipeline, Fetcher& fetcher,
            JobOptions options = {});
  ~JobRunner();

  // Starts the workers and queues every job left in progress.
  void start(int workers = kDefaultWorkers);
  void enqueue(const std::string& item_id);
  // Finishes the step in hand, then stops; queued jobs stay in the store.
  void stop();
  // Blocks until no job is queued or running (for tests and the demo seed).
  void wait_idle();
  // Runs one job on the calling thread.
  void run_now(const std::string& item_id);

 private:
  struct Queued {
    std::string item_id;
    std::string user_id;
  };

  void worker();
  void process(const std::string& item_id);
  bool stopping() const;
  // Under mutex_: adds a job unless it is queued or running already.
  void queue_locked(const std::string& item_id);
  // Under mutex_: the first queued job whose user may start one more.
  std::deque<Queued>::iterator next_locked();

  store::Store& store_;
  storage::BlobStore& blobs_;
  Pipeline& pipeline_;
  Fetcher& fetcher_;
  JobOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<Queued> queue_;
  std::map<std::string, int> running_per_user_;
  std::set<std::string> running_items_;
  int workers_ = 0;
  int running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace sonvera::jobs
