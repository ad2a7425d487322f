// Runs conversion jobs on worker threads, taking them from the queue in the
// store: any instance sharing the store may take any job. A worker holds its
// job under a lease that a keeper thread renews; a job whose lease ran out
// (its instance died) is taken by another worker and resumed where its last
// finished phase left it. Which job runs when (fairness between accounts,
// across the instances) is the queue's rule; what a job does is its phases
// (pipeline.hpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/fetcher.hpp"
#include "jobs/pipeline.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::jobs {

// Several workers run jobs at once; one user's jobs take at most all but one
// of the cluster's workers, so another user's job never waits for all of a
// user's queue.
inline constexpr int kDefaultWorkers = 3;

class JobRunner {
 public:
  JobRunner(store::Store& store, storage::BlobStore& blobs, Pipeline& pipeline, Fetcher& fetcher,
            JobOptions options = {});
  ~JobRunner();

  // Starts the workers; they take every job left in the queue.
  void start(int workers = kDefaultWorkers);
  // Wakes this instance's workers for a job just queued in the store.
  void enqueue(const std::string& item_id);
  // Finishes the step in hand, then stops; unfinished jobs are handed back.
  void stop();
  // Blocks until no job is waiting in the queue or running here (for tests
  // and the demo seed).
  void wait_idle();
  // Runs one job on the calling thread, under a lease like any worker's;
  // does nothing when another worker holds the job.
  void run_now(const std::string& item_id);

  const std::string& instance_id() const { return instance_id_; }

  // What fetches the jobs' web pages; its quick check serves requests too.
  Fetcher& fetcher() const { return fetcher_; }

 private:
  struct Running {
    std::string owner;
    std::shared_ptr<std::atomic<bool>> lost;
  };

  void worker(int index);
  void keeper();
  void renew_all();
  void process(const std::string& item_id, const std::string& owner);
  // The job's phases, while the lease is the owner's.
  void run_leased(const std::string& item_id, const std::string& owner,
                  const std::atomic<bool>& lost);
  bool stopping() const;

  store::Store& store_;
  storage::BlobStore& blobs_;
  Pipeline& pipeline_;
  Fetcher& fetcher_;
  JobOptions options_;
  const std::string instance_id_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::map<std::string, Running> running_;  // by item id
  int workers_ = 0;
  bool stop_ = false;
  bool closing_ = false;  // the keeper's end, at destruction
  std::vector<std::thread> threads_;
  std::thread keeper_;
};

}  // namespace sonvera::jobs
