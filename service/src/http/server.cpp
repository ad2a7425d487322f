#include "http/server.hpp"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <unordered_map>

#include "convert/kinds.hpp"
#include "http/api_error.hpp"
#include "http/cors.hpp"
#include "http/dto.hpp"
#include "http/rate_limiter.hpp"
#include "storage/upload_policy.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const kVoices[] = {"AMY", "DAN", "LIV", "SCARLETT", "WILL"};

void send_json(httplib::Response& res, const json& body, int status = 200) {
  res.status = status;
  // Document titles may carry broken UTF-8; never let that fail an answer.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void send_error(httplib::Response& res, int status, const std::string& type,
                const std::string& reason) {
  send_json(res, {{"error_reason", reason}, {"error_type", type}}, status);
}

json parse_body(const httplib::Request& req) {
  if (req.body.empty()) return json::object();
  json j = json::parse(req.body, nullptr, false);
  if (j.is_discarded()) throw ApiError(400, "INVALID_JSON", "The request body is not valid JSON.");
  if (!j.is_object()) throw bad_request("The request body must be a JSON object.");
  return j;
}

std::string require_string(const json& obj, const char* name, std::size_t max_len,
                           bool allow_empty = false) {
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) {
    throw bad_request(std::string("The field \"") + name + "\" must be text.");
  }
  std::string v = it->get<std::string>();
  if (!allow_empty && v.empty()) {
    throw bad_request(std::string("The field \"") + name + "\" must not be empty.");
  }
  if (v.size() > max_len) {
    throw bad_request(std::string("The field \"") + name + "\" is too long.");
  }
  return v;
}

std::optional<std::string> optional_string(const json& obj, const char* name, std::size_t max_len) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return require_string(obj, name, max_len, true);
}

bool is_date(const std::string& s) {
  static const std::regex re(R"(\d{4}-\d{2}-\d{2})");
  return std::regex_match(s, re);
}

bool is_color(const std::string& s) {
  static const std::regex re(R"(#[0-9A-Fa-f]{6})");
  return std::regex_match(s, re);
}

std::string xml_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string mime_for(const fs::path& p) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},        {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},       {".gif", "image/gif"},
      {".ico", "image/x-icon"},      {".json", "application/json"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".mp3", "audio/mpeg"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},
      {".map", "application/json"},  {".webmanifest", "application/manifest+json"}};
  auto it = types.find(p.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

// Streams a file; cpp-httplib applies Range requests to it.
void send_file(httplib::Response& res, const fs::path& path, const std::string& type,
               std::size_t size) {
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  res.set_content_provider(size, type,
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             file->clear();
                             file->seekg(static_cast<std::streamoff>(offset));
                             std::size_t want = std::min(length, sizeof buf);
                             file->read(buf, static_cast<std::streamsize>(want));
                             std::streamsize got = file->gcount();
                             if (got <= 0) return false;
                             return sink.write(buf, static_cast<std::size_t>(got));
                           });
}

// Paths that belong to the service, never to the client's pages.
bool is_api_path(const std::string& path) {
  static const char* const prefixes[] = {"/user/",    "/audio",  "/pdf/",    "/notes/",
                                         "/payment/", "/money/", "/stripe/", "/storage/",
                                         "/media/",   "/feed/",  "/health"};
  for (const char* p : prefixes) {
    if (path.rfind(p, 0) == 0) return true;
  }
  return false;
}

std::string too_large_reason(std::int64_t max_bytes) {
  const std::string limit = max_bytes >= 1024 * 1024
                                ? std::to_string(max_bytes / (1024 * 1024)) + " MB"
                                : std::to_string(max_bytes) + " bytes";
  return "The file is larger than the " + limit + " upload limit. Please upload a smaller file.";
}

std::string log_path(const std::string& path) {
  // Media and feed paths are capabilities: keep them out of the log.
  for (const char* p : {"/media/", "/feed/"}) {
    if (path.rfind(p, 0) == 0) return std::string(p) + "…";
  }
  return path;
}

}  // namespace

struct Server::Impl {
  ServerConfig cfg;
  store::Store& store;
  storage::BlobStore& blobs;
  jobs::JobRunner& jobs;
  std::string signing_key;
  CorsPolicy cors;
  RateLimiter limiter;
  RateLimiter login_limiter;
  Urls urls;
  httplib::Server svr;
  std::mutex log_mutex;
  std::mutex list_cache_mutex;
  std::unordered_map<std::string, std::pair<std::int64_t, std::shared_ptr<const std::string>>>
      list_cache;

  Impl(ServerConfig c, store::Store& s, storage::BlobStore& b, jobs::JobRunner& j)
      : cfg(std::move(c)),
        store(s),
        blobs(b),
        jobs(j),
        signing_key(b.load_or_create_signing_key()),
        cors(cfg.allowed_origins),
        limiter(cfg.rate_per_s, cfg.rate_burst),
        login_limiter(cfg.rate_per_s > 0 ? cfg.login_rate_per_s : 0, cfg.login_burst) {
    util::crypto_init();
    setup();
  }

  void set_public_url(const std::string& url) {
    urls.public_url = url;
    while (!urls.public_url.empty() && urls.public_url.back() == '/') urls.public_url.pop_back();
    std::vector<std::string> origins = cfg.allowed_origins;
    origins.push_back(urls.public_url);
    cors = CorsPolicy(origins);
  }

  // ------------------------------------------------------------ plumbing

  store::User authenticate(const httplib::Request& req) {
    std::string token = req.get_header_value("Authorization");
    if (token.rfind("Bearer ", 0) == 0) token.erase(0, 7);
    if (token.empty()) throw unauthorized("Please sign in.");
    auto user =
        store.user_for_token(util::token_digest_hex(token), util::now_ms(), cfg.token_max_idle_ms);
    if (!user) throw unauthorized("Your session has ended. Please sign in again.");
    return *user;
  }

  void setup() {
    svr.new_task_queue = [n = cfg.http_threads] {
      return new httplib::ThreadPool(static_cast<std::size_t>(n));
    };
    svr.set_keep_alive_max_count(1000);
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
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      switch (res.status) {
        case 404:
          send_error(res, 404, "NOT_FOUND", "Not found.");
          break;
        case 413:
          if (req.path == "/storage/upload") {
            send_error(res, 413, "UPLOAD_TOO_LARGE", too_large_reason(cfg.max_upload_bytes));
          } else {
            send_error(res, 413, "PAYLOAD_TOO_LARGE", "The request is too large.");
          }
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
    svr.set_exception_handler(
        [this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
          try {
            std::rethrow_exception(ep);
          } catch (const ApiError& e) {
            send_error(res, e.status(), e.type(), e.what());
          } catch (const store::NotFound& e) {
            send_error(res, 404, "NOT_FOUND", "Not found.");
          } catch (const std::exception& e) {
            log_line("error in " + req.method + " " + log_path(req.path) + ": " + e.what());
            send_error(res, 500, "SERVER_ERROR", "Something went wrong on our side.");
          } catch (...) {
            send_error(res, 500, "SERVER_ERROR", "Something went wrong on our side.");
          }
        });
    if (cfg.log_requests) {
      svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        log_line(req.method + " " + log_path(req.path) + " " + std::to_string(res.status));
      });
    }
    routes();
  }

  void log_line(const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  httplib::Server::HandlerResponse pre_route(const httplib::Request& req, httplib::Response& res) {
    using HR = httplib::Server::HandlerResponse;
    std::string origin = req.get_header_value("Origin");
    if (cors.allowed(origin)) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
      res.set_header("Access-Control-Expose-Headers", "Location");
    }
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
    if (req.path != "/storage/upload" && req.has_header("Content-Length") &&
        std::stoll("0" + req.get_header_value("Content-Length")) > cfg.max_json_bytes) {
      send_error(res, 413, "PAYLOAD_TOO_LARGE", "The request is too large.");
      return HR::Handled;
    }
    bool ok = limiter.allow("a:" + req.remote_addr);
    std::string token = req.get_header_value("Authorization");
    if (ok && !token.empty()) ok = limiter.allow("t:" + token);
    if (ok && req.path == "/user/login") ok = login_limiter.allow("a:" + req.remote_addr);
    if (!ok) {
      res.set_header("Retry-After", "1");
      send_error(res, 429, "TOO_MANY_REQUESTS", "Too many requests. Please try again later.");
      return HR::Handled;
    }
    return HR::Unhandled;
  }

  // --------------------------------------------------------------- routes

  void routes();
  void upload(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader);
  void media(const httplib::Request& req, httplib::Response& res);
  void cover(const httplib::Request& req, httplib::Response& res);
  void feed(const httplib::Request& req, httplib::Response& res);
  void client_file(const httplib::Request& req, httplib::Response& res);
  void remove_item_files(const store::Item& item) {
    blobs.remove_item(item.id);
    if (!item.upload_key.empty()) {
      std::string id = storage::upload_id_of_key(item.upload_key);
      if (storage::is_safe_id(id)) blobs.remove_upload(id);
    }
  }
};

void Server::Impl::routes() {
  using Req = httplib::Request;
  using Res = httplib::Response;

  svr.Get("/health", [](const Req&, Res& res) { send_json(res, {{"status", "ok"}}); });

  // ---- accounts
  svr.Post("/user/login", [this](const Req& req, Res& res) {
    json body = parse_body(req);
    std::string email = require_string(body, "email", 320);
    std::string password = require_string(body, "password", 1024);
    auto user = store.find_user_by_email(email);
    // Hash even for unknown addresses, so timing does not reveal accounts.
    static const std::string dummy = util::hash_password("not a password");
    bool ok = util::verify_password(user ? user->password_hash : dummy, password) && user;
    if (!ok) throw ApiError(401, "INVALID_CREDENTIALS", "Incorrect email or password.");
    std::string token = util::random_token(32);
    store.add_token(user->id, util::token_digest_hex(token), util::now_ms());
    send_json(res, login_dto(*user, token, urls));
  });

  svr.Post("/user/deleteUser", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    auto gone = store.delete_user(user.id);
    for (const auto& id : gone.item_ids) blobs.remove_item(id);
    for (const auto& key : gone.upload_keys) {
      std::string id = storage::upload_id_of_key(key);
      if (storage::is_safe_id(id)) blobs.remove_upload(id);
    }
    send_json(res, {{"status", "deleted"}});
  });

  svr.Get("/user/profile", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    send_json(res, {{"data", profile_dto(user)}});
  });

  svr.Patch("/user/profile", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    auto it = body.find("updates");
    if (it == body.end() || !it->is_object()) {
      throw bad_request("The field \"updates\" must be an object.");
    }
    store::ProfileUpdate upd;
    for (const auto& [key, value] : it->items()) {
      if (!value.is_null() && !value.is_string()) {
        throw bad_request("The profile field \"" + key + "\" must be text.");
      }
      std::optional<std::string> v =
          value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
      if (key == "first_name" || key == "last_name") {
        if (v && v->size() > 80) throw bad_request("Names are limited to 80 characters.");
        (key == "first_name" ? upd.first_name : upd.last_name) = v;
      } else if (key == "dob") {
        if (v && !v->empty() && !is_date(*v)) {
          throw bad_request("The date of birth must be written year-month-day.");
        }
        upd.dob = v;
      } else {
        throw bad_request("The profile has no field \"" + key + "\".");
      }
    }
    send_json(res, {{"data", profile_dto(store.update_profile(user.id, upd))}});
  });

  svr.Get("/user/preferences",
          [this](const Req& req, Res& res) { send_json(res, preferences_dto(authenticate(req))); });

  svr.Post("/user/preferences", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    auto it = body.find("updates");
    if (it == body.end() || !it->is_object()) {
      throw bad_request("The field \"updates\" must be an object.");
    }
    store::PreferencesUpdate upd;
    for (const auto& [key, value] : it->items()) {
      if (key == "voice") {
        bool known = false;
        if (value.is_string()) {
          for (const char* v : kVoices) known = known || value.get<std::string>() == v;
        }
        if (!known) throw bad_request("Unknown voice.");
        upd.voice = value.get<std::string>();
      } else if (key == "audio_note_capture") {
        if (!value.is_string() ||
            (value.get<std::string>() != "sentence" && value.get<std::string>() != "paragraph")) {
          throw bad_request("The note capture must be \"sentence\" or \"paragraph\".");
        }
        upd.audio_note_capture = value.get<std::string>();
      } else {
        throw bad_request("The preferences have no field \"" + key + "\".");
      }
    }
    send_json(res, {{"data", preferences_dto(store.update_preferences(user.id, upd))}});
  });

  svr.Get("/user/summary", [this](const Req& req, Res& res) {
    send_json(res, user_summary_dto(authenticate(req)));
  });

  svr.Post("/user/post-cancel-survey", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    auto it = body.find("data");
    if (it == body.end() || !it->is_object()) {
      throw bad_request("The field \"data\" must be an object.");
    }
    const json& d = *it;
    for (const char* f : {"email", "user_cancel_reason", "user_liked_features"}) {
      if (d.contains(f) && !d[f].is_string()) {
        throw bad_request(std::string("The field \"") + f + "\" must be text.");
      }
    }
    if (d.contains("is_user_deleted") && !d["is_user_deleted"].is_boolean()) {
      throw bad_request("The field \"is_user_deleted\" must be true or false.");
    }
    store.add_survey(user.id, d.dump(), util::now_ms());
    send_json(res, {{"status", "received"}});
  });

  // ---- plan
  svr.Get("/payment/subscriptions", [this](const Req& req, Res& res) {
    send_json(res, subscriptions_dto(authenticate(req)));
  });
  svr.Get("/money/getPaymentDetails", [this](const Req& req, Res& res) {
    send_json(res, payment_details_dto(authenticate(req)));
  });
  svr.Post("/stripe/cancel-subscription", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json stripe = user.plan.stripe_json.empty()
                      ? json(nullptr)
                      : json::parse(user.plan.stripe_json, nullptr, false);
    if (!stripe.is_object()) {
      throw ApiError(404, "NO_SUBSCRIPTION", "There is no subscription to cancel.");
    }
    if (stripe.value("status", "") != "canceled") {
      stripe["status"] = "canceled";
      stripe["canceled_date"] = util::date_utc(util::now_ms());
      store::Plan plan = user.plan;
      plan.stripe_json = stripe.dump();
      store.set_plan(user.id, plan);
    }
    send_json(res, {{"status", "canceled"}});
  });

  // ---- uploads
  svr.Post("/pdf/get-upload-url", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    std::string name = require_string(body, "filename", 1024);
    auto policy = storage::new_upload_policy(user.id, name, util::now_ms(), cfg.upload_url_ttl_ms,
                                             cfg.max_upload_bytes);
    auto signed_policy = storage::sign_policy(policy, signing_key);
    // Field order matters to the form; these names sort in the order wanted.
    send_json(res, {{"signed_upload_url", urls.public_url + "/storage/upload"},
                    {"fields",
                     {{"key", policy.key},
                      {"policy", signed_policy.policy},
                      {"signature", signed_policy.signature}}}});
  });

  svr.Post("/storage/upload", [this](const Req& req, Res& res, const httplib::ContentReader& r) {
    upload(req, res, r);
  });

  // ---- library
  svr.Post("/audio/convert-url", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    std::string url = require_string(body, "url", 4096);
    store::Item item;
    const std::string storage_prefix = urls.public_url + "/storage/";
    if (url.rfind(storage_prefix, 0) == 0) {
      auto upload = store.find_upload(url.substr(storage_prefix.size()));
      if (!upload || upload->user_id != user.id) {
        throw not_found("The uploaded file was not found.");
      }
      // Refused now rather than failing later in the job, where only the
      // processing queue would tell.
      if (auto reason = convert::refusal_reason(upload->content_type, upload->file_name)) {
        throw ApiError(415, "UNSUPPORTED_FILE_TYPE", *reason);
      }
      item.upload_key = upload->key;
    } else if (!jobs::is_web_address(url)) {
      throw ApiError(400, "INVALID_URL", "Please enter a web address starting with http or https.");
    }
    std::int64_t now = util::now_ms();
    item.id = util::random_hex(12);
    item.user_id = user.id;
    item.status = store::status::kInitializing;
    item.created_at_ms = now;
    item.updated_at_ms = now;
    item.source_url = url;
    item.voice = user.voice;
    item.media_key = util::random_hex(16);
    store.create_item(item);
    log_line("job " + item.id + ": " + item.status);
    jobs.enqueue(item.id);
    send_json(res, {{"audioConversion", audio_conversion_dto(item, urls)}});
  });

  svr.Get("/audio/getProcessingQueue", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json list = json::array();
    for (const auto& it : store.processing_queue(user.id, util::now_ms() - cfg.errors_visible_ms)) {
      list.push_back(processing_item_dto(it));
    }
    send_json(res, {{"processingQueue", std::move(list)}});
  });

  auto list_handler = [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    // The list is polled far more often than it changes: serve the cached
    // text while the library's revision is unchanged.
    std::int64_t rev = store.library_revision(user.id);
    {
      std::lock_guard lock(list_cache_mutex);
      auto hit = list_cache.find(user.id);
      if (hit != list_cache.end() && hit->second.first == rev) {
        res.set_content(*hit->second.second, "application/json");
        return;
      }
    }
    json list = json::array();
    for (const auto& it : store.list_items(user.id)) list.push_back(audio_item_dto(it, urls));
    auto text = std::make_shared<const std::string>(
        json({{"data", std::move(list)}}).dump(-1, ' ', false, json::error_handler_t::replace));
    res.set_content(*text, "application/json");
    std::lock_guard lock(list_cache_mutex);
    if (list_cache.size() > 1000) list_cache.clear();
    list_cache[user.id] = {rev, std::move(text)};
  };
  svr.Get("/audio/", list_handler);
  svr.Get("/audio", list_handler);

  svr.Post("/audio/deleteAudioItem", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    std::string id = require_string(body, "audioConversionId", 200);
    auto item = store.delete_item(user.id, id);
    if (!item) throw not_found("This item was not found.");
    remove_item_files(*item);
    send_json(res, {{"data", audio_item_dto(*item, urls)}});
  });

  svr.Get(R"(/audio/([^/]+)/chapter/([^/]+))", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    auto item = store.get_item(user.id, req.matches[1]);
    if (!item) throw not_found("This item was not found.");
    const std::string cid = req.matches[2];
    auto ch = std::find_if(item->chapters.begin(), item->chapters.end(),
                           [&](const store::Chapter& c) { return c.chapter_id == cid; });
    if (ch == item->chapters.end()) throw not_found("This chapter was not found.");
    for (bool full : {true, false}) {
      const std::string& st = full ? ch->full_status : ch->preview_status;
      if (st != store::audio_status::kComplete) continue;
      std::string details =
          storage::BlobStore::read_file(blobs.chapter_details(item->id, ch->chapter_id, full));
      res.set_content("{\"chapter_detail\":" + details + "}", "application/json");
      return;
    }
    throw not_found("This chapter's text is not ready yet.");
  });

  svr.Get(R"(/audio/([^/]+))", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    auto item = store.get_item(user.id, req.matches[1]);
    if (!item) throw not_found("This item was not found.");
    send_json(res, {{"data", audio_item_dto(*item, urls)}});
  });

  svr.Patch(R"(/audio/([^/]+))", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    std::optional<std::string> title;
    if (body.contains("title")) title = require_string(body, "title", 1000, true);
    std::optional<std::vector<store::Tag>> tags;
    if (body.contains("tags")) {
      const json& arr = body["tags"];
      if (!arr.is_array() || arr.size() > 100) {
        throw bad_request("The field \"tags\" must be a list of at most 100 tags.");
      }
      tags.emplace();
      for (const auto& t : arr) {
        if (!t.is_object()) throw bad_request("Each tag must be an object.");
        store::Tag tag{require_string(t, "label", 100), require_string(t, "color", 7)};
        if (!is_color(tag.color)) throw bad_request("Tag colours are written #RRGGBB.");
        if (std::find(tags->begin(), tags->end(), tag) == tags->end()) tags->push_back(tag);
      }
    }
    auto item = store.update_item(user.id, req.matches[1], title, tags, util::now_ms());
    if (!item) throw not_found("This item was not found.");
    send_json(res, {{"data", audio_item_dto(*item, urls)}});
  });

  // ---- notes
  svr.Get("/notes/", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    store::NoteQuery q;
    if (req.has_param("audio_conversion_id")) {
      q.audio_conversion_id = req.get_param_value("audio_conversion_id");
    }
    if (req.has_param("cursor_id") && !req.get_param_value("cursor_id").empty()) {
      q.cursor_id = req.get_param_value("cursor_id");
    }
    if (req.has_param("include_deleted")) {
      std::string v = req.get_param_value("include_deleted");
      if (v != "true" && v != "false") {
        throw bad_request("include_deleted must be \"true\" or \"false\".");
      }
      q.include_deleted = v == "true";
    }
    if (req.has_param("limit")) {
      static const std::regex digits(R"(\d{1,6})");
      std::string v = req.get_param_value("limit");
      if (!std::regex_match(v, digits) || std::stoi(v) < 1 || std::stoi(v) > 500) {
        throw bad_request("limit must be a whole number from 1 to 500.");
      }
      q.limit = std::stoi(v);
    }
    store::NotesPage page;
    try {
      page = store.list_notes(user.id, q);
    } catch (const store::NotFound&) {
      throw bad_request("Unknown cursor_id.");
    }
    json notes = json::array();
    for (const auto& n : page.notes) notes.push_back(note_dto(n));
    json data = {{"notes", std::move(notes)}};
    if (page.next_cursor) data["cursor_id"] = *page.next_cursor;
    send_json(res, {{"data", std::move(data)}});
  });

  svr.Post("/notes/upsert-many", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    json body = parse_body(req);
    auto it = body.find("notes");
    if (it == body.end() || !it->is_array() || it->size() > 500) {
      throw bad_request("The field \"notes\" must be a list of at most 500 notes.");
    }
    std::vector<store::Note> notes;
    for (const auto& n : *it) {
      if (!n.is_object()) throw bad_request("Each note must be an object.");
      store::Note note;
      note.id = optional_string(n, "id", 200).value_or("");
      note.audio_conversion_id = require_string(n, "audio_conversion_id", 200);
      note.title = optional_string(n, "title", 1000).value_or("");
      note.body = optional_string(n, "body", 200000).value_or("");
      note.chapter_id = optional_string(n, "chapter_id", 200);
      if (n.contains("chapter_audio_offset_ms") && !n["chapter_audio_offset_ms"].is_null()) {
        if (!n["chapter_audio_offset_ms"].is_number()) {
          throw bad_request("chapter_audio_offset_ms must be a number.");
        }
        note.chapter_audio_offset_ms =
            static_cast<std::int64_t>(n["chapter_audio_offset_ms"].get<double>());
      }
      if (note.id.empty() && !store.get_item(user.id, note.audio_conversion_id)) {
        throw not_found("The item of this note was not found.");
      }
      notes.push_back(std::move(note));
    }
    json saved = json::array();
    try {
      for (const auto& n : store.upsert_notes(user.id, std::move(notes), util::now_ms())) {
        saved.push_back(note_dto(n));
      }
    } catch (const store::NotFound&) {
      throw not_found("A note to update was not found.");
    }
    send_json(res, {{"data", std::move(saved)}});
  });

  svr.Delete(R"(/notes/([^/]+))", [this](const Req& req, Res& res) {
    auto user = authenticate(req);
    const std::string id = req.matches[1];
    if (!store.delete_note(user.id, id, util::now_ms()))
      throw not_found("This note was not found.");
    send_json(res, {{"data", {{"id", id}}}});
  });

  // ---- files for media elements and feed readers (no Authorization possible)
  svr.Get(R"(/media/([0-9a-f]{32})/(c[0-9]{1,6})/(preview|full)\.mp3)",
          [this](const Req& req, Res& res) { media(req, res); });
  svr.Get(R"(/media/([0-9a-f]{32})/cover\.svg)",
          [this](const Req& req, Res& res) { cover(req, res); });
  svr.Get(R"(/feed/([0-9a-f]{32})\.xml)", [this](const Req& req, Res& res) { feed(req, res); });

  // ---- the client's pages, when configured
  svr.Get(".*", [this](const Req& req, Res& res) { client_file(req, res); });
}

void Server::Impl::upload(const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
  if (!req.is_multipart_form_data()) throw bad_request("Expected a multipart form.");
  std::map<std::string, std::string> fields;
  std::string current;
  bool have_file = false;
  std::optional<ApiError> failure;
  storage::UploadPolicy policy;
  fs::path tmp;
  std::ofstream out;
  std::int64_t size = 0;
  std::string file_type;

  bool ok = reader(
      [&](const httplib::MultipartFormData& part) {
        current = part.name;
        if (part.name != "file") {
          if (fields.size() >= 16) {
            failure = bad_request("The form has too many fields.");
            return false;
          }
          fields[part.name].clear();
          return true;
        }
        if (have_file) {
          failure = bad_request("One file per upload.");
          return false;
        }
        // The policy fields precede the file, so nothing is written unchecked.
        auto check = storage::verify_policy(fields["policy"], fields["signature"], fields["key"],
                                            signing_key, util::now_ms(), policy);
        switch (check) {
          case storage::PolicyCheck::Ok:
            break;
          case storage::PolicyCheck::Expired:
            failure = ApiError(403, "UPLOAD_EXPIRED", "This upload address has expired.");
            return false;
          default:
            failure = ApiError(403, "UPLOAD_REJECTED", "This upload is not allowed.");
            return false;
        }
        if (store.find_upload(policy.key)) {
          failure = ApiError(409, "UPLOAD_REJECTED", "This upload address was used already.");
          return false;
        }
        have_file = true;
        file_type = part.content_type;
        tmp = blobs.upload_path(storage::upload_id_of_key(policy.key));
        tmp += ".part";
        out.open(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
          failure = ApiError(500, "SERVER_ERROR", "The file could not be stored.");
          return false;
        }
        return true;
      },
      [&](const char* data, std::size_t n) {
        if (current == "file") {
          size += static_cast<std::int64_t>(n);
          if (size > policy.max_bytes) {
            failure = ApiError(413, "UPLOAD_TOO_LARGE", too_large_reason(policy.max_bytes));
            return false;
          }
          out.write(data, static_cast<std::streamsize>(n));
          return static_cast<bool>(out);
        }
        std::string& v = fields[current];
        if (v.size() + n > 16 * 1024) {
          failure = bad_request("A form field is too long.");
          return false;
        }
        v.append(data, n);
        return true;
      });

  auto discard = [&] {
    if (out.is_open()) out.close();
    std::error_code ec;
    if (!tmp.empty()) fs::remove(tmp, ec);
  };
  if (failure) {
    discard();
    throw *failure;
  }
  if (!ok || !out) {
    discard();
    throw bad_request("The upload was cut off.");
  }
  if (!have_file) throw bad_request("The form has no file.");
  out.close();
  if (!store.find_user(policy.user_id)) {
    discard();
    throw ApiError(403, "UPLOAD_REJECTED", "This upload is not allowed.");
  }
  fs::path final_path = blobs.upload_path(storage::upload_id_of_key(policy.key));
  fs::rename(tmp, final_path);
  store::Upload up;
  up.key = policy.key;
  up.user_id = policy.user_id;
  up.file_name = policy.file_name;
  up.content_type = file_type.empty() || file_type == "application/octet-stream"
                        ? jobs::content_type_for_name(policy.file_name)
                        : file_type;
  up.size = size;
  up.created_at_ms = util::now_ms();
  try {
    store.add_upload(up);
  } catch (...) {
    std::error_code ec;
    fs::remove(final_path, ec);
    throw ApiError(409, "UPLOAD_REJECTED", "This upload address was used already.");
  }
  std::string location = urls.upload_location(policy.key);
  res.set_header("Location", location);
  send_json(res, {{"location", location}, {"key", policy.key}}, 201);
}

void Server::Impl::media(const httplib::Request& req, httplib::Response& res) {
  auto item = store.find_item_by_media_key(req.matches[1]);
  if (!item) throw not_found();
  const std::string cid = req.matches[2];
  bool full = req.matches[3] == "full";
  auto ch = std::find_if(item->chapters.begin(), item->chapters.end(),
                         [&](const store::Chapter& c) { return c.chapter_id == cid; });
  if (ch == item->chapters.end()) throw not_found();
  if ((full ? ch->full_status : ch->preview_status) != store::audio_status::kComplete) {
    throw not_found("This narration is not ready yet.");
  }
  fs::path path = blobs.chapter_audio(item->id, cid, full);
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) throw not_found();
  const auto last_byte = static_cast<ssize_t>(size) - 1;
  for (const auto& [first, last] : req.ranges) {
    if ((first >= 0 && first > last_byte) || (first >= 0 && last >= 0 && last < first) ||
        (first < 0 && last <= 0)) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      send_error(res, 416, "RANGE_NOT_SATISFIABLE", "The requested range is not available.");
      return;
    }
  }
  // The library sends what a range asks for without clamping it to the file;
  // media players ask past the end routinely. The request object is ours
  // (created non-const by the library), so adjusting it here is sound.
  for (auto& [first, last] : const_cast<httplib::Ranges&>(req.ranges)) {
    if (first >= 0 && (last < 0 || last > last_byte)) last = last_byte;
    if (first < 0 && last > static_cast<ssize_t>(size)) last = static_cast<ssize_t>(size);
  }
  auto mtime = fs::last_write_time(path, ec).time_since_epoch().count();
  res.set_header("Accept-Ranges", "bytes");
  res.set_header("Cache-Control", "private, max-age=86400");
  res.set_header("ETag", "\"" + std::to_string(size) + "-" + std::to_string(mtime) + "\"");
  send_file(res, path, "audio/mpeg", static_cast<std::size_t>(size));
}

void Server::Impl::cover(const httplib::Request& req, httplib::Response& res) {
  auto item = store.find_item_by_media_key(req.matches[1]);
  if (!item) throw not_found();
  // A plain generated cover: the title's first letter on a colour of the item.
  static const char* const colors[] = {"#0E7490", "#1D4ED8", "#7C3AED",
                                       "#BE185D", "#B45309", "#047857"};
  std::string title = display_name(*item);
  std::string letter = "S";
  for (std::size_t i = 0; i < title.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    if (std::isalnum(c)) {
      letter = std::string(1, static_cast<char>(std::toupper(c)));
      break;
    }
  }
  const char* color = colors[std::hash<std::string>{}(item->id) % std::size(colors)];
  std::string svg = std::string(
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                        "viewBox=\"0 0 256 256\"><rect width=\"256\" height=\"256\" fill=\"") +
                    color +
                    "\"/><text x=\"128\" y=\"128\" dy=\".35em\" text-anchor=\"middle\" "
                    "font-family=\"sans-serif\" font-size=\"120\" fill=\"#fff\">" +
                    xml_escape(letter) + "</text></svg>";
  res.set_header("Cache-Control", "private, max-age=86400");
  res.set_content(svg, "image/svg+xml");
}

void Server::Impl::feed(const httplib::Request& req, httplib::Response& res) {
  auto user = store.find_user_by_feed_key(req.matches[1]);
  if (!user) throw not_found();
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
      "<title>Sonvera library</title><link>" +
      xml_escape(urls.public_url) + "</link><description>Narrated documents of " +
      xml_escape(user->email) + "</description>";
  for (const auto& item : store.list_items(user->id)) {
    if (item.chapters.empty()) continue;
    const auto& c = item.chapters.front();
    bool full = c.full_status == store::audio_status::kComplete;
    std::int64_t bytes = 0;
    std::error_code ec;
    bytes = static_cast<std::int64_t>(
        fs::file_size(blobs.chapter_audio(item.id, c.chapter_id, full), ec));
    if (ec) continue;
    xml += "<item><title>" + xml_escape(display_name(item)) +
           "</title><guid isPermaLink=\"false\">" + item.id + "</guid><pubDate>" +
           util::rfc822_utc(item.created_at_ms) + "</pubDate><enclosure url=\"" +
           xml_escape(urls.chapter_audio(item, c, full)) + "\" length=\"" + std::to_string(bytes) +
           "\" type=\"audio/mpeg\"/></item>";
  }
  xml += "</channel></rss>\n";
  res.set_content(xml, "application/rss+xml");
}

void Server::Impl::client_file(const httplib::Request& req, httplib::Response& res) {
  if (!cfg.client_dir || is_api_path(req.path)) throw not_found();
  const fs::path& root = *cfg.client_dir;
  fs::path rel = fs::path(req.path).relative_path().lexically_normal();
  bool inside = !rel.empty() && *rel.begin() != "..";
  std::error_code ec;
  fs::path file = root / rel;
  if (inside && fs::is_regular_file(file, ec)) {
    bool hashed = rel.begin() != rel.end() && *rel.begin() == "assets";
    res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    send_file(res, file, mime_for(file), static_cast<std::size_t>(fs::file_size(file, ec)));
    return;
  }
  // Every other page path belongs to the client's router.
  fs::path index = root / "index.html";
  if (!fs::is_regular_file(index, ec)) throw not_found();
  res.set_header("Cache-Control", "no-cache");
  send_file(res, index, "text/html", static_cast<std::size_t>(fs::file_size(index, ec)));
}

// ------------------------------------------------------------------- Server

Server::Server(ServerConfig config, store::Store& store, storage::BlobStore& blobs,
               jobs::JobRunner& jobs)
    : impl_(std::make_unique<Impl>(std::move(config), store, blobs, jobs)) {}

Server::~Server() { stop(); }

int Server::bind(const std::string& host, int port) {
  int bound = -1;
  if (port == 0) {
    bound = impl_->svr.bind_to_any_port(host);
  } else if (impl_->svr.bind_to_port(host, port)) {
    bound = port;
  }
  if (bound <= 0) return -1;
  std::string shown = host.empty() || host == "0.0.0.0" ? "127.0.0.1" : host;
  if (shown == "::") shown = "::1";
  if (shown.find(':') != std::string::npos) shown = "[" + shown + "]";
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
