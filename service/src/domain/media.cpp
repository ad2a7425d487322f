/*
 * Renders library items as markup: an SVG cover with one letter, and an RSS feed with audio
 * enclosures. Both take the item's title from display_name, so an untitled item still gets a
 * usable name. Text that comes from users or documents passes through xml_escape before it enters
 * the markup.
 */
#include "domain/media.hpp"

#include <cctype>
#include <filesystem>

#include "domain/library.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace sonvera::domain {

namespace {

using util::xml_escape;

// One <item> of the feed for the item's first chapter, or nothing when it has
// no audio on disk yet.
std::string feed_entry(const store::Item& item, const storage::BlobStore& blobs,
                       const FeedLinks& links) {
  if (item.chapters.empty()) return {};
  const auto& c = item.chapters.front();
  // This flag selects both the file measured and the link published, so the enclosure's length and
  // address describe the same audio.
  bool full = c.full_status == store::audio_status::kComplete;
  std::error_code ec;
  // The error_code overload reports a missing file without throwing, so one item lacking audio is
  // left out and the rest of the feed survives.
  auto bytes = std::filesystem::file_size(blobs.chapter_audio(item.id, c.chapter_id, full), ec);
  if (ec) return {};
  return "<item><title>" + xml_escape(display_name(item)) + "</title><guid isPermaLink=\"false\">" +
         item.id + "</guid><pubDate>" + util::rfc822_utc(item.created_at_ms) +
         "</pubDate><enclosure url=\"" + xml_escape(links.chapter_audio(item, c, full)) +
         "\" length=\"" + std::to_string(bytes) + "\" type=\"audio/mpeg\"/></item>";
}

}  // namespace

std::string cover_svg(const store::Item& item) {
  static const char* const colors[] = {"#0E7490", "#1D4ED8", "#7C3AED",
                                       "#BE185D", "#B45309", "#047857"};
  // Kept when the name has no letter or digit. Bytes are tested singly, so in the C locale the
  // parts of a non-ASCII letter are skipped: "Émile" gives "M".
  std::string letter = "S";
  for (char ch : display_name(item)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      letter = std::string(1, static_cast<char>(std::toupper(c)));
      break;
    }
  }
  // Derived from the id and not the title, so the colour stays put when extraction later finds a
  // title.
  const char* color = colors[std::hash<std::string>{}(item.id) % std::size(colors)];
  return std::string(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
             "viewBox=\"0 0 256 256\"><rect width=\"256\" height=\"256\" fill=\"") +
         color +
         "\"/><text x=\"128\" y=\"128\" dy=\".35em\" text-anchor=\"middle\" "
         "font-family=\"sans-serif\" font-size=\"120\" fill=\"#fff\">" +
         xml_escape(letter) + "</text></svg>";
}

std::string library_feed(const store::User& user, const std::vector<store::Item>& items,
                         const storage::BlobStore& blobs, const FeedLinks& links) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
      "<title>Sonvera library</title><link>" +
      xml_escape(links.site) + "</link><description>Narrated documents of " +
      xml_escape(user.email) + "</description>";
  // Entries keep the order of items, and those without audio add an empty string.
  for (const auto& item : items) xml += feed_entry(item, blobs, links);
  xml += "</channel></rss>\n";
  return xml;
}

}  // namespace sonvera::domain
