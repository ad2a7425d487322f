/*
 * Puts the service's HTTP server together and decides what happens to a request before and after
 * its route. A request first goes through pre_route, which sets the CORS headers, answers
 * preflights, refuses oversized bodies and applies the rate limits; then a route handler runs over
 * the shared App. Handlers report failure by throwing, and the exception handler turns that into a
 * JSON error body, while the error handler fills in failures that carry no body yet. Server is a
 * thin shell around Impl: bind() must come before listen(), because it also settles the public
 * address that links and CORS depend on.
 */
#include "http/server.hpp"

#include <httplib.h>

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "http/api_error.hpp"
#include "http/connection.hpp"
#include "http/cors.hpp"
#include "http/dto.hpp"
#include "http/rate_limiter.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "http/validate.hpp"
#include "storage/upload_receipt.hpp"
#include "util/crypto.hpp"

namespace sonvera::http {

namespace {

std::string log_path(const std::string& path) {
  // Media and feed paths are capabilities: keep them out of the log.
  for (const char* p : {"/media/", "/feed/"}) {
    // Comparing at position 0 makes this a prefix test, so "/media/abc" is logged as "/media/…"
    // and "/library/media/" stays whole.
    if (path.rfind(p, 0) == 0) return std::string(p) + "…";
  }
  return path;
}

}  // namespace

// Member order matters: members are built in the order declared, so cfg comes before the limiters,
// gates and svr that read it, and app comes last because it refers to the others. The handlers
// capture this and &app, so an Impl must not move; Server holds it by pointer.
struct Server::Impl {
  ServerConfig cfg;
  store::Store& store;
  storage::BlobStore& blobs;
  jobs::JobRunner& jobs;
  std::string signing_key;
  CorsPolicy cors;
  RateLimiter limiter;
  // Counts sign-ins per address on top of the general limit. Its rate becomes 0 when rate_per_s is
  // 0, so switching limiting off covers sign-ins as well.
  RateLimiter login_limiter;
  Urls urls;
  GuardedServer svr;
  HashGate sign_in_gate;
  HashGate address_checks;
  std::mutex log_mutex;
  App app;

  Impl(ServerConfig c, store::Store& s, storage::BlobStore& b, jobs::JobRunner& j)
      : cfg(std::move(c)),
        store(s),
        blobs(b),
        jobs(j),
        signing_key(storage::shared_signing_key(s, b)),
        cors(cfg.allowed_origins),
        limiter(cfg.rate_per_s, cfg.rate_burst),
        login_limiter(cfg.rate_per_s > 0 ? cfg.login_rate_per_s : 0, cfg.login_burst),
        svr(connection_limits()),
        sign_in_gate(cfg.sign_in_hashes, cfg.sign_in_waiting),
        address_checks(cfg.address_checks, 0),
        app{cfg,          store,          blobs,
            jobs,         signing_key,    urls,
            sign_in_gate, address_checks, [this](const std::string& line) { log_line(line); }} {
    util::crypto_init();
    setup();
  }

  // Runs from bind(), before serving starts. Request threads read cors and urls without a lock, so
  // it must not be called while the server is listening.
  void set_public_url(const std::string& url) {
    urls.public_url = url;
    while (!urls.public_url.empty() && urls.public_url.back() == '/') urls.public_url.pop_back();
    std::vector<std::string> origins = cfg.allowed_origins;
    // The service's own pages count as an allowed origin. A browser's Origin header has no
    // trailing slash, so the trimming above is needed for the two to match.
    origins.push_back(urls.public_url);
    cors = CorsPolicy(origins);
  }

  // ------------------------------------------------------------ plumbing

  // Uploads bring a file and its form; everything else is a JSON body.
  std::size_t max_body_bytes(std::string_view path) const {
    // The extra 1 MiB leaves room for the form's fields and boundaries around a file of full size:
    // with the default of 512 MiB, an upload body may have 513 MiB.
    auto bytes = path == "/storage/upload" ? cfg.max_upload_bytes + (1 << 20) : cfg.max_json_bytes;
    return static_cast<std::size_t>(bytes);
  }

  // An upload names its own limit; anything else is just too large.
  void too_large(const httplib::Request& req, httplib::Response& res) const {
    if (req.path == "/storage/upload") {
      send_error(res, 413, "UPLOAD_TOO_LARGE", upload_too_large_reason(cfg.max_upload_bytes));
    } else {
      send_error(res, 413, "PAYLOAD_TOO_LARGE", "The request is too large.");
    }
  }

  // Called while svr is being constructed, so it may use only members declared before svr; it
  // reads cfg alone. The callback it stores asks for the limit per path later on.
  ConnectionLimits connection_limits() const {
    ConnectionLimits limits;
    limits.max_body_bytes = [this](std::string_view path) { return max_body_bytes(path); };
    limits.head_deadline = std::chrono::milliseconds(cfg.request_head_ms);
    // Zero or a negative setting still gives one worker.
    limits.threads = static_cast<std::size_t>(std::max(1, cfg.http_threads));
    return limits;
  }

  void setup() {
    svr.set_keep_alive_max_count(1000);
    // The library takes a single limit for all paths, so it gets the one for uploads. The smaller
    // limit for JSON is applied by path in pre_route and through the connection limits.
    svr.set_payload_max_length(static_cast<std::size_t>(cfg.max_upload_bytes + (1 << 20)));
    svr.set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which would let a second
    // server share a busy port silently.
    svr.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof yes);
    });

    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return pre_route(req, res);
    });
    svr.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request& req,
                                                                      httplib::Response& res) {
      // The library also comes here for error answers that a handler wrote itself. A body means
      // the reason is already given and must not be replaced.
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      switch (res.status) {
        case 404:
          send_error(res, 404, "NOT_FOUND", "Not found.");
          break;
        case 413:
          too_large(req, res);
          break;
        case 416:
          send_error(res, 416, "RANGE_NOT_SATISFIABLE", "The requested range is not available.");
          break;
        default:
          if (res.status >= 500) {
            send_error(res, res.status, "SERVER_ERROR", "Something went wrong on our side.");
          } else {
            send_error(res, res.status, "BAD_REQUEST", "The request could not be read.");
          }
      }
      return httplib::Server::HandlerResponse::Handled;
    }));
    // Runs when a handler throws. The service's own exceptions keep their type and text, while any
    // other is answered as a 500 with a fixed text, so that internal details do not reach the
    // client.
    svr.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
          try {
            std::rethrow_exception(ep);
          } catch (const ApiError& e) {
            if (e.status() == 429) res.set_header("Retry-After", "1");
            send_error(res, e.status(), e.type(), e.what());
          } catch (const InvalidInput& e) {
            send_error(res, 400, e.type(), e.what());
          } catch (const store::NotFound& e) {
            // Reached when a route lets the store's exception through; routes that can name the
            // missing thing catch it themselves.
            send_error(res, 404, "NOT_FOUND", "Not found.");
          } catch (const std::exception& e) {
            log_line("error in " + req.method + " " + log_path(req.path) + ": " + e.what());
            send_error(res, 500, "SERVER_ERROR", "Something went wrong on our side.");
          } catch (...) {
            send_error(res, 500, "SERVER_ERROR", "Something went wrong on our side.");
          }
        });
    // Governs the line per request only; errors are logged either way.
    if (cfg.log_requests) {
      svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log_line(req.method + " " + log_path(req.path) + " " + std::to_string(res.status));
      });
    }
    routes();
  }

  void log_line(const std::string& line) {
    // Worker threads log at the same time, as do users of App::log, which ends here too.
    std::lock_guard lock(log_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Handled ends the request with the answer set here, and Unhandled lets it go on to its route.
  // The CORS headers come first so that refusals carry them too; without them a browser would hide
  // the 429 or 413 from the page.
  httplib::Server::HandlerResponse pre_route(const httplib::Request& req, httplib::Response& res) {
    using HR = httplib::Server::HandlerResponse;
    std::string origin = req.get_header_value("Origin");
    if (cors.allowed(origin)) {
      res.set_header("Access-Control-Allow-Origin", origin);
      // The header above repeats the caller's origin, so a cache must not give this answer to a
      // page from another one.
      res.set_header("Vary", "Origin");
      // Browser scripts cannot read Location across origins unless it is listed, and a finished
      // upload answers with it.
      res.set_header("Access-Control-Expose-Headers", "Location");
    }
    // Every preflight gets a 204 and counts against no limit. For an origin that is not allowed
    // the headers are missing, and that makes the browser refuse the real request.
    if (req.method == "OPTIONS") {
      if (cors.allowed(origin)) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
        res.set_header("Access-Control-Allow-Headers",
                       "Content-Type, Authorization, Sonvera-Webapp-Version, sentry-trace, "
                       "baggage");
        res.set_header("Access-Control-Max-Age", "600");
      }
      res.status = 204;
      return HR::Handled;
    }
    // Refuses by the announced length, before the body is read. With the default JSON limit,
    // 8388608 bytes pass and one more gets a 413. A request without the header skips this step.
    if (req.has_header("Content-Length")) {
      auto length = parse_length(req.get_header_value("Content-Length"));
      if (!length) {
        send_error(res, 400, "BAD_REQUEST", "The Content-Length header is not a length.");
        return HR::Handled;
      }
      if (*length > max_body_bytes(req.path)) {
        too_large(req, res);
        return HR::Handled;
      }
    }
    // One page load fetches a hundred files of the client at once; the
    // limits are for the service's own work, which those files do not cost.
    if (is_client_file_request(cfg, req)) return HR::Unhandled;
    // The prefixes "a:" and "t:" keep addresses and tokens apart as keys of the same limiter.
    const std::string address = "a:" + address_key(req.remote_addr);
    bool ok = limiter.allow(address);
    std::string token = req.get_header_value("Authorization");
    // Both must agree, address first: a request refused for its address is never counted against
    // the token.
    if (ok && !token.empty()) ok = limiter.allow("t:" + token);
    if (ok && req.path == "/user/login") ok = login_limiter.allow(address);
    if (!ok) {
      res.set_header("Retry-After", "1");
      send_error(res, 429, "TOO_MANY_REQUESTS", "Too many requests. Please try again later.");
      return HR::Handled;
    }
    return HR::Unhandled;
  }

  // The library tries routes in the order they were added, so the client's files, which answer any
  // GET path, must stay last.
  void routes() {
    svr.Get("/health", [](const httplib::Request&, httplib::Response& res) {
      send_json(res, {{"status", "ok"}});
    });
    add_account_routes(svr, app);
    add_plan_routes(svr, app);
    add_upload_routes(svr, app);
    add_library_routes(svr, app);
    add_note_routes(svr, app);
    add_media_routes(svr, app);
    add_client_file_routes(svr, app);
  }
};

RequestContext App::authenticate(const httplib::Request& req) const {
  // The http:: is needed: a plain authenticate would find this member function instead of the free
  // one.
  return http::authenticate(store, req, cfg.token_max_idle_ms);
}

// Throws InvalidInput for a body that is no JSON object, which the exception handler answers with
// a 400.
nlohmann::json App::body(const httplib::Request& req) const { return parse_object(req.body); }

// ------------------------------------------------------------------- Server

Server::Server(ServerConfig config, store::Store& store, storage::BlobStore& blobs,
               jobs::JobRunner& jobs)
    : impl_(std::make_unique<Impl>(std::move(config), store, blobs, jobs)) {}

// listen() works on impl_, so it must have returned before the object is destroyed.
Server::~Server() { stop(); }

int Server::bind(const std::string& host, int port) {
  int bound = -1;
  if (port == 0) {
    bound = impl_->svr.bind_to_any_port(host);
  } else if (impl_->svr.bind_to_port(host, port)) {
    bound = port;
  }
  if (bound <= 0) return -1;
  impl_->svr.widen_accept_queue();
  std::string shown = host.empty() || host == "0.0.0.0" ? "127.0.0.1" : host;
  if (shown == "::") shown = "::1";
  if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";
  // A configured address wins. Otherwise the port really bound is used, which matters when port 0
  // was asked for.
  impl_->set_public_url(impl_->cfg.public_url.empty()
                            ? "http://" + shown + ":" + std::to_string(bound)
                            : impl_->cfg.public_url);
  return bound;
}

bool Server::listen() { return impl_->svr.listen_after_bind(); }

void Server::stop() {
  if (impl_ && impl_->svr.is_running()) impl_->svr.stop();
}

bool Server::is_running() const { return impl_->svr.is_running(); }

const std::string& Server::public_url() const { return impl_->urls.public_url; }

}  // namespace sonvera::http
