// Files for media elements and feed readers, which cannot send an
// Authorization header: the unguessable media or feed key in the path is the
// capability.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

namespace fs = std::filesystem;
using Req = httplib::Request;
using Res = httplib::Response;

// Text for XML 1.0: markup characters escaped, control characters the format
// forbids dropped, broken UTF-8 replaced, so the feed stays well-formed
// whatever a title holds.
std::string xml_escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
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
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
      }
      continue;
    }
    std::size_t n = util::utf8_sequence_length(std::string_view(s).substr(i));
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    std::string_view seq = std::string_view(s).substr(i, n);
    // U+FFFE and U+FFFF are not characters of XML either.
    if (seq != "\xEF\xBF\xBE" && seq != "\xEF\xBF\xBF") out += seq;
    i += n;
  }
  return out;
}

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
  // A plain generated cover: the title's first letter on a colour of the item.
  static const char* const colors[] = {"#0E7490", "#1D4ED8", "#7C3AED",
                                       "#BE185D", "#B45309", "#047857"};
  std::string title = display_name(*item);
  std::string letter = "S";
  for (char ch : title) {
    unsigned char c = static_cast<unsigned char>(ch);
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

// One <item> of the feed for the item's first chapter, or nothing when it has
// no audio on disk yet.
std::string feed_entry(const App& app, const store::Item& item) {
  if (item.chapters.empty()) return {};
  const auto& c = item.chapters.front();
  bool full = c.full_status == store::audio_status::kComplete;
  std::error_code ec;
  auto bytes = fs::file_size(app.blobs.chapter_audio(item.id, c.chapter_id, full), ec);
  if (ec) return {};
  return "<item><title>" + xml_escape(display_name(item)) + "</title><guid isPermaLink=\"false\">" +
         item.id + "</guid><pubDate>" + util::rfc822_utc(item.created_at_ms) +
         "</pubDate><enclosure url=\"" + xml_escape(app.urls.chapter_audio(item, c, full)) +
         "\" length=\"" + std::to_string(bytes) + "\" type=\"audio/mpeg\"/></item>";
}

void feed(const App& app, const Req& req, Res& res) {
  auto user = app.store.find_user_by_feed_key(req.matches[1]);
  if (!user) throw not_found();
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
      "<title>Sonvera library</title><link>" +
      xml_escape(app.urls.public_url) + "</link><description>Narrated documents of " +
      xml_escape(user->email) + "</description>";
  for (const auto& item : app.store.list_items(user->id)) xml += feed_entry(app, item);
  xml += "</channel></rss>\n";
  res.set_content(xml, "application/rss+xml");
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
