// The library: converting documents, the processing queue, the list of items,
// one item, its chapters' text, renaming, tagging and deleting.
#include "domain/library.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "http/validate.hpp"
#include "util/crypto.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using nlohmann::json;
using Req = httplib::Request;
using Res = httplib::Response;

// The list is polled far more often than it changes: its text is kept per
// user while the library's revision is unchanged.
class ListCache {
 public:
  // Returns shared ownership, so the text stays valid for the caller after the lock is released,
  // even if put clears the map meanwhile.
  std::shared_ptr<const std::string> find(const std::string& user_id, std::int64_t rev) {
    std::lock_guard lock(mutex_);
    auto hit = entries_.find(user_id);
    if (hit == entries_.end() || hit->second.first != rev) return nullptr;
    return hit->second.second;
  }
  void put(const std::string& user_id, std::int64_t rev, std::shared_ptr<const std::string> text) {
    std::lock_guard lock(mutex_);
    // Bounds the map at 1001 users by dropping everything at once; a lost entry only costs its
    // user one rebuild of the list.
    if (entries_.size() > 1000) entries_.clear();
    entries_[user_id] = {rev, std::move(text)};
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::pair<std::int64_t, std::shared_ptr<const std::string>>>
      entries_;
};

ApiError refused(const domain::ConversionRefused& e) {
  using Why = domain::ConversionRefused::Why;
  switch (e.why()) {
    case Why::UploadNotFound:
      return not_found(e.what());
    case Why::UnsupportedKind:
      return ApiError(415, "UNSUPPORTED_FILE_TYPE", e.what());
    case Why::EmptyFile:
      return ApiError(415, "EMPTY_FILE", e.what());
    case Why::ContentMismatch:
      return ApiError(415, "FILE_CONTENT_MISMATCH", e.what());
    case Why::AddressNotAllowed:
      return ApiError(422, "URL_NOT_ALLOWED", e.what());
    case Why::AddressUnreachable:
      return ApiError(422, "URL_UNREACHABLE", e.what());
    case Why::NotAWebAddress:
      break;
  }
  return ApiError(400, "INVALID_URL", e.what());
}

void convert(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  const std::string url = convert_url(app.body(req));
  domain::NewItem item;
  try {
    item = domain::conversion_request(app.store, app.blobs, ctx.user, url,
                                      app.urls.public_url + "/storage/");
    // Each check holds a request thread for a few seconds at most, and only
    // a few run at once: past them a request goes on unchecked, as before,
    // and its job tells what it finds.
    if (item.upload_key.empty()) {
      if (auto slot = app.address_checks.enter())
        domain::check_web_address(app.jobs.fetcher(), url);
    }
  } catch (const domain::ConversionRefused& e) {
    throw refused(e);
  }
  store::Item created = domain::create_item(app.store, item, util::now_ms());
  app.log("job " + created.id + ": " + created.status);
  app.jobs.enqueue(created.id);
  send_json(res, {{"audioConversion", audio_conversion_dto(created, app.urls)}});
}

void processing_queue(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  json list = json::array();
  // The cut-off for the store's query: errors_visible_ms before now.
  auto since = util::now_ms() - app.cfg.errors_visible_ms;
  for (const auto& it : app.store.processing_queue(ctx.user.id, since)) {
    list.push_back(processing_item_dto(it));
  }
  send_json(res, {{"processingQueue", std::move(list)}});
}

// This build of the service: the digest of its own executable, so every
// instance of one build agrees, and a new build (whose answers may differ)
// does not.
const std::string& build_identity() {
  static const std::string id = [] {
    try {
      return util::token_digest_hex(storage::BlobStore::read_file("/proc/self/exe"));
    } catch (const std::exception&) {
      return util::random_hex(16);  // unreadable: at least this run's own
    }
  }();
  return id;
}

// Names one user's list at one revision as this build serves it at this
// public address (the answer holds addresses built from it): instances
// behind one balancer give the same tag, so a poll answered by either is a
// 304.
std::string list_etag(const std::string& public_url, const std::string& user_id, std::int64_t rev) {
  const std::string served = util::token_digest_hex(build_identity() + " " + public_url);
  return "\"" + served.substr(0, 12) + "-" + user_id + "-" + std::to_string(rev) + "\"";
}

bool etag_matches(const std::string& if_none_match, const std::string& etag) {
  if (if_none_match == "*") return true;
  for (std::size_t start = 0; start < if_none_match.size();) {
    auto comma = if_none_match.find(',', start);
    std::string tag = util::trimmed(std::string_view(if_none_match).substr(start, comma - start));
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag == etag) return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

void list_items(const App& app, ListCache& cache, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  const std::int64_t rev = ctx.user.library_rev;
  // The web view revalidates every poll; an unchanged list costs a 304.
  const std::string etag = list_etag(app.urls.public_url, ctx.user.id, rev);
  res.set_header("ETag", etag);
  res.set_header("Cache-Control", "private, no-cache");
  res.set_header("Vary", "Authorization");
  if (etag_matches(req.get_header_value("If-None-Match"), etag)) {
    res.status = 304;
    return;
  }
  if (auto hit = cache.find(ctx.user.id, rev)) {
    res.set_content(*hit, "application/json");
    return;
  }
  json list = json::array();
  for (const auto& it : app.store.list_items(ctx.user.id)) {
    list.push_back(audio_item_dto(it, app.urls));
  }
  auto text = std::make_shared<const std::string>(
      json({{"data", std::move(list)}}).dump(-1, ' ', false, json::error_handler_t::replace));
  res.set_content(*text, "application/json");
  cache.put(ctx.user.id, rev, std::move(text));
}

void delete_item(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  std::string id = item_id_to_delete(app.body(req));
  auto item = domain::delete_item(app.store, app.blobs, ctx.user.id, id);
  if (!item) throw not_found("This item was not found.");
  send_json(res, {{"data", audio_item_dto(*item, app.urls)}});
}

void chapter_details(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  auto item = app.store.get_item(ctx.user.id, req.matches[1]);
  if (!item) throw not_found("This item was not found.");
  const std::string cid = req.matches[2];
  auto ch = std::find_if(item->chapters.begin(), item->chapters.end(),
                         [&](const store::Chapter& c) { return c.chapter_id == cid; });
  if (ch == item->chapters.end()) throw not_found("This chapter was not found.");
  // The full narration's text wins; the preview's is used only while the full one is not complete.
  for (bool full : {true, false}) {
    const std::string& st = full ? ch->full_status : ch->preview_status;
    if (st != store::audio_status::kComplete) continue;
    std::string details =
        storage::BlobStore::read_file(app.blobs.chapter_details(item->id, ch->chapter_id, full));
    // The stored file is spliced in as it is, without parsing, so it must itself hold one valid
    // JSON value.
    res.set_content("{\"chapter_detail\":" + details + "}", "application/json");
    return;
  }
  throw not_found("This chapter's text is not ready yet.");
}

void get_item(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  auto item = app.store.get_item(ctx.user.id, req.matches[1]);
  if (!item) throw not_found("This item was not found.");
  send_json(res, {{"data", audio_item_dto(*item, app.urls)}});
}

void update_item(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  auto changes = item_changes(app.body(req));
  auto item = app.store.update_item(ctx.user.id, req.matches[1], changes.title, changes.tags,
                                    util::now_ms());
  if (!item) throw not_found("This item was not found.");
  send_json(res, {{"data", audio_item_dto(*item, app.urls)}});
}

}  // namespace

void add_library_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  auto cache = std::make_shared<ListCache>();
  svr.Post("/audio/convert-url", [a](const Req& req, Res& res) { convert(*a, req, res); });
  svr.Get("/audio/getProcessingQueue",
          [a](const Req& req, Res& res) { processing_queue(*a, req, res); });
  auto list = [a, cache](const Req& req, Res& res) { list_items(*a, *cache, req, res); };
  svr.Get("/audio/", list);
  svr.Get("/audio", list);
  svr.Post("/audio/deleteAudioItem", [a](const Req& req, Res& res) { delete_item(*a, req, res); });
  svr.Get(R"(/audio/([^/]+)/chapter/([^/]+))",
          [a](const Req& req, Res& res) { chapter_details(*a, req, res); });
  svr.Get(R"(/audio/([^/]+))", [a](const Req& req, Res& res) { get_item(*a, req, res); });
  svr.Patch(R"(/audio/([^/]+))", [a](const Req& req, Res& res) { update_item(*a, req, res); });
}

}  // namespace sonvera::http
