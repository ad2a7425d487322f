// The route table, one file per resource. Each handler parses the request,
// authorises it, calls the store or the domain module and serialises the
// answer; the plumbing around them (CORS, limits, error bodies) is the
// server's.
#pragma once

#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "http/authenticate.hpp"
#include "http/dto.hpp"
#include "http/hash_gate.hpp"
#include "http/server.hpp"
#include "jobs/job_runner.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::http {

// What handlers work over; lives as long as the server.
struct App {
  const ServerConfig& cfg;
  store::Store& store;
  storage::BlobStore& blobs;
  jobs::JobRunner& jobs;
  const std::string& signing_key;
  const Urls& urls;
  HashGate& sign_in_gate;
  // Quick first requests to web addresses asked for, at once.
  HashGate& address_checks;
  std::function<void(const std::string&)> log;

  RequestContext authenticate(const httplib::Request& req) const;
  // The request body as a JSON object (empty body: {}).
  nlohmann::json body(const httplib::Request& req) const;
};

void add_account_routes(httplib::Server& svr, const App& app);
void add_plan_routes(httplib::Server& svr, const App& app);
void add_upload_routes(httplib::Server& svr, const App& app);
void add_library_routes(httplib::Server& svr, const App& app);
void add_note_routes(httplib::Server& svr, const App& app);
void add_media_routes(httplib::Server& svr, const App& app);
// Last: it answers every GET path the others leave.
void add_client_file_routes(httplib::Server& svr, const App& app);

// Paths that belong to the service, never to the client's pages.
bool is_api_path(const std::string& path);
// A request for one of the client's own files (its pages, scripts, pictures).
bool is_client_file_request(const ServerConfig& cfg, const httplib::Request& req);

}  // namespace sonvera::http
