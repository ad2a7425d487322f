/*
 * Picks a Content-Type from a file's first bytes, or from the request path when the bytes do not
 * decide. content_type_for asks sniff_signature first, a chain of prefix tests where the first hit
 * wins, so narrow signatures must stand before the broader ones they overlap. What that leaves
 * open goes to type_for_extension, which falls back to a default and so gives a type for any path.
 * No state is kept, and the returned views point at string literals, so they outlive the content
 * and the path.
 */
#include "assets/content_type.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace sonvera::assets {
namespace {

using Span = std::span<const unsigned char>;

// The size test comes first, so content shorter than the signature gives false and is not read
// past its end.
bool starts_with(Span c, std::size_t offset, std::string_view magic) {
  return c.size() >= offset + magic.size() &&
         std::memcmp(c.data() + offset, magic.data(), magic.size()) == 0;
}

unsigned char lower(unsigned char b) { return (b >= 'A' && b <= 'Z') ? b + 32 : b; }

// HTML: after leading whitespace, one of the usual opening tags
// (case-insensitive) ended by a space or ">".
bool looks_like_html(Span c) {
  // Entries must be lower case, because only the content's bytes pass through lower().
  static constexpr std::array<std::string_view, 17> kTags = {"<!doctype html",
                                                             "<html",
                                                             "<head",
                                                             "<script",
                                                             "<iframe",
                                                             "<h1",
                                                             "<div",
                                                             "<font",
                                                             "<table",
                                                             "<a",
                                                             "<style",
                                                             "<title",
                                                             "<b",
                                                             "<body",
                                                             "<br",
                                                             "<p",
                                                             "<!--"};
  std::size_t i = 0;
  while (i < c.size() &&
         (c[i] == ' ' || c[i] == '\t' || c[i] == '\n' || c[i] == '\r' || c[i] == '\f'))
    ++i;
  for (std::string_view tag : kTags) {
    // The extra byte is the one that ends the tag, so a file that stops right after "<html" does
    // not match. Content of whitespace alone leaves 0 bytes here and skips every tag.
    if (c.size() - i < tag.size() + 1) continue;
    bool match = true;
    for (std::size_t k = 0; k < tag.size() && match; ++k)
      match = lower(c[i + k]) == static_cast<unsigned char>(tag[k]);
    if (!match) continue;
    if (tag == "<!--") return true;
    // Keeps short tags from matching longer names: "<br>" fails as "<b" because "r" follows, then
    // matches as "<br".
    const unsigned char end = c[i + tag.size()];
    if (end == ' ' || end == '>') return true;
  }
  return false;
}

// Example: FF FB 90 passes, since FB & E0 is E0, FB & 06 is 02, FB & 18 is 18 and 90 & F0 is 90.
bool looks_like_mp3(Span c) {
  if (starts_with(c, 0, "ID3")) return true;
  // MPEG audio frame sync: 11 set bits, then a layer that is not "reserved".
  return c.size() >= 3 && c[0] == 0xFF && (c[1] & 0xE0) == 0xE0 && (c[1] & 0x06) != 0 &&
         (c[1] & 0x18) != 0x08 && (c[2] & 0xF0) != 0xF0;
}

}  // namespace

std::optional<std::string_view> sniff_signature(Span c) {
  // Images
  if (starts_with(c, 0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with(c, 0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with(c, 0, "GIF87a") || starts_with(c, 0, "GIF89a")) return "image/gif";
  // RIFF is a shared container: four size bytes follow the tag, and the format name at offset 8
  // tells WebP from WAVE below.
  if (starts_with(c, 0, "RIFF") && starts_with(c, 8, "WEBP")) return "image/webp";
  // The explicit length is needed because the signature begins with a NUL. Without it the view
  // would be empty and match any content. Bytes 4 and 5 hold the image count, which must not be
  // zero.
  if (starts_with(c, 0, std::string_view("\x00\x00\x01\x00", 4)) && c.size() >= 6 &&
      (c[4] | c[5]) != 0)
    return "image/vnd.microsoft.icon";
  // Two letters alone would also match plain text such as "BMW", so the four reserved header bytes
  // must be zero too.
  if (starts_with(c, 0, "BM") && c.size() >= 14 && c[6] == 0 && c[7] == 0 && c[8] == 0 && c[9] == 0)
    return "image/bmp";
  if (starts_with(c, 4, "ftypavif")) return "image/avif";
  // Fonts
  if (starts_with(c, 0, "wOFF") || starts_with(c, 0, "wOF2")) return "application/font-woff";
  if (starts_with(c, 0, std::string_view("\x00\x01\x00\x00\x00", 5)))
    return "application/font-sfnt";
  if (starts_with(c, 0, "OTTO")) return "application/font-sfnt";
  // Audio and video
  if (starts_with(c, 0, "OggS")) return "audio/ogg";
  if (starts_with(c, 0, "fLaC")) return "audio/x-flac";
  if (starts_with(c, 0, "RIFF") && starts_with(c, 8, "WAVE")) return "audio/x-wav";
  // Must stay ahead of the bare "ftyp" test, which would report these files as video/mp4; the same
  // goes for the AVIF test above.
  if (starts_with(c, 4, "ftypM4A")) return "audio/m4a";
  if (starts_with(c, 4, "ftyp")) return "video/mp4";
  if (starts_with(c, 0, "\x1A\x45\xDF\xA3")) return "video/webm";
  if (looks_like_mp3(c)) return "audio/mpeg";
  // Archives and documents
  if (starts_with(c, 0, "PK\x03\x04")) return "application/zip";
  if (starts_with(c, 0, "\x1F\x8B")) return "application/gzip";
  if (starts_with(c, 0, "BZh")) return "application/x-bzip2";
  if (starts_with(c, 0, "7z\xBC\xAF\x27\x1C")) return "application/x-7z-compressed";
  if (starts_with(c, 0, "%PDF-")) return "application/pdf";
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \x00 escape.
  if (starts_with(c, 0,
                  std::string_view("\x00"
                                   "asm",
                                   4)))
    return "application/wasm";
  // Text
  if (starts_with(c, 0, "<?xml")) return "text/xml";
  if (looks_like_html(c)) return "text/html";
  if (starts_with(c, 0, "\xEF\xBB\xBF") || starts_with(c, 0, "\xFE\xFF") ||
      starts_with(c, 0, "\xFF\xFE"))
    return "text/plain";
  return std::nullopt;
}

std::string_view type_for_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  // Without a dot the whole path is compared, so "js" counts as a script. The comparison is
  // case-sensitive: "a.JS" ends up as "text/html".
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Entry {
    std::string_view ext, type;
  };
  static constexpr Entry kTable[] = {
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  };
  for (const Entry& e : kTable)
    if (e.ext == ext) return e.type;
  return "text/html";
}

std::string_view content_type_for(std::string_view request_path, Span content) {
  // An SVG that opens with "<?xml" would otherwise be served as text/xml. A sniffed text/plain
  // only means a byte order mark, so a script that starts with one still gets its type from the
  // extension.
  if (!request_path.ends_with(".svg")) {
    if (auto sniffed = sniff_signature(content); sniffed && *sniffed != "text/plain")
      return *sniffed;
  }
  return type_for_extension(request_path);
}

}  // namespace sonvera::assets
