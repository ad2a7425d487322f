// The HTTP face of the service: route table, CORS, authentication, rate
// limits and error bodies over the store, the blob store and the job runner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jobs/job_runner.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::http {

struct ServerConfig {
  std::string public_url;  // no trailing slash; defaults to the listening address
  std::vector<std::string> allowed_origins;
  std::optional<std::filesystem::path> client_dir;
  double rate_per_s = 20;  // per token and per address; 0 turns limiting off
  double rate_burst = 200;
  double login_rate_per_s = 1;  // sign-in attempts per address
  double login_burst = 20;
  std::int64_t max_upload_bytes = 512LL * 1024 * 1024;
  std::int64_t max_json_bytes = 8LL * 1024 * 1024;
  std::int64_t upload_url_ttl_ms = 60LL * 60 * 1000;
  std::int64_t token_max_idle_ms = 90LL * 24 * 3600 * 1000;
  std::int64_t errors_visible_ms = 24LL * 3600 * 1000;  // failed jobs stay in the queue
  int http_threads = 64;
  int request_head_ms = 10000;  // from a request's first byte to the end of its headers
  int sign_in_hashes = 2;       // password hashes at once (tens of MB each)
  int sign_in_waiting = 16;     // sign-ins queued for one; more are turned away
  int address_checks = 8;       // quick first requests to web addresses at once
  bool log_requests = true;
};

class Server {
 public:
  Server(ServerConfig config, store::Store& store, storage::BlobStore& blobs,
         jobs::JobRunner& jobs);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds; port 0 picks a free one. Returns the port, or -1 when the address
  // cannot be bound (busy port, bad host).
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when serving failed.
  bool listen();
  void stop();
  bool is_running() const;
  const std::string& public_url() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sonvera::http
