// Files for media elements and feed readers, which cannot send an
// Authorization header: the unguessable media or feed key in the path is the
// capability.
#include "domain/media.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"

namespace sonvera::http {

namespace {

namespace fs = std::filesystem;
using Req = httplib::Request;
using Res = httplib::Response;

constexpr std::size_t kMaxRanges = 16;

// Fits the requested ranges to the file: clamped to its end (media players
// ask past it routinely, and the library would send what is asked), overlaps
// and neighbours merged, and a request for too many pieces answered with the
// whole file. False, with a 416 answer written, when a range cannot be met.
// The request object is ours (created non-const by the library), so
// rewriting its ranges is sound.
bool fit_ranges(const Req& req, Res& res, std::uintmax_t size) {
  auto& ranges = const_cast<httplib::Ranges&>(req.ranges);
  const auto file = static_cast<ssize_t>(size);
  std::vector<std::pair<ssize_t, ssize_t>> spans;  // inclusive, within the file
  for (const auto& [first, last] : ranges) {
    if (file > 0 && first < 0 && last > 0) {  // the last `last` bytes
      spans.emplace_back(std::max<ssize_t>(0, file - last), file - 1);
    } else if (first >= 0 && first < file && (last < 0 || last >= first)) {
      spans.emplace_back(first, last < 0 ? file - 1 : std::min(last, file - 1));
    } else {
      break;
    }
  }
  if (!ranges.empty() && spans.size() != ranges.size()) {
    // Without ranges the library adds no Content-Range of its own to this answer.
    ranges.clear();
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    send_error(res, 416, "RANGE_NOT_SATISFIABLE", "The requested range is not available.");
    return false;
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<ssize_t, ssize_t>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  ranges.clear();
  if (merged.size() <= kMaxRanges) ranges.assign(merged.begin(), merged.end());
  return true;
}

void media(const App& app, const Req& req, Res& res) {
  auto item = app.store.find_item_by_media_key(req.matches[1]);
  if (!item) throw not_found();
  const std::string cid = req.matches[2];
  bool full = req.matches[3] == "full";
  auto ch = std::find_if(item->chapters.begin(), item->chapters.end(),
                         [&](const store::Chapter& c) { return c.chapter_id == cid; });
  if (ch == item->chapters.end()) throw not_found();
  if ((full ? ch->full_status : ch->preview_status) != store::audio_status::kComplete) {
    throw not_found("This narration is not ready yet.");
  }
  fs::path path = app.blobs.chapter_audio(item->id, cid, full);
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) throw not_found();
  if (!fit_ranges(req, res, size)) return;
  auto mtime = fs::last_write_time(path, ec).time_since_epoch().count();
  res.set_header("Accept-Ranges", "bytes");
  res.set_header("Cache-Control", "private, max-age=86400");
  res.set_header("ETag", "\"" + std::to_string(size) + "-" + std::to_string(mtime) + "\"");
  send_file(res, path, "audio/mpeg", static_cast<std::size_t>(size));
}

void cover(const App& app, const Req& req, Res& res) {
  auto item = app.store.find_item_by_media_key(req.matches[1]);
  if (!item) throw not_found();
  res.set_header("Cache-Control", "private, max-age=86400");
  res.set_content(domain::cover_svg(*item), "image/svg+xml");
}

void feed(const App& app, const Req& req, Res& res) {
  auto user = app.store.find_user_by_feed_key(req.matches[1]);
  if (!user) throw not_found();
  const domain::FeedLinks links{app.urls.public_url,
                                [&](const store::Item& item, const store::Chapter& c, bool full) {
                                  return app.urls.chapter_audio(item, c, full);
                                }};
  res.set_content(domain::library_feed(*user, app.store.list_items(user->id), app.blobs, links),
                  "application/rss+xml");
}

}  // namespace

void add_media_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  svr.Get(R"(/media/([0-9a-f]{32})/(c[0-9]{1,6})/(preview|full)\.mp3)",
          [a](const Req& req, Res& res) { media(*a, req, res); });
  svr.Get(R"(/media/([0-9a-f]{32})/cover\.svg)",
          [a](const Req& req, Res& res) { cover(*a, req, res); });
  svr.Get(R"(/feed/([0-9a-f]{32})\.xml)", [a](const Req& req, Res& res) { feed(*a, req, res); });
}

}  // namespace sonvera::http
