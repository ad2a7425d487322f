/*
 * Pins the content type an asset gets from its bytes and its path. sniff_signature looks at the
 * leading bytes, type_for_extension looks at the path, and content_type_for combines the two. The
 * first two tests are tables of input and expected type for one source each; the last shows which
 * source wins when they disagree.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonvera::assets {
namespace {

// The span only borrows the string's bytes. A temporary argument is still fine below, because it
// lives until the end of the full expression that makes the call.
std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(Sniff, RecognisesSignatures) {
  struct Case {
    std::string content;
    std::string type;  // empty: not recognised
  };
  // Contents with NUL bytes in the middle are built with an explicit length, since a plain literal
  // would end at the first NUL and "RIFF" would arrive as four bytes. The two RIFF rows share
  // their first eight bytes, so the tag after them has to decide.
  const std::vector<Case> cases = {
      {std::string("\x89PNG\r\n\x1A\n\0\0", 10), "image/png"},
      {std::string("RIFF\0\0\0\0WEBPVP8L", 16), "image/webp"},
      {std::string("RIFF\0\0\0\0WAVEfmt ", 16), "audio/x-wav"},
      {std::string("\0\0\1\0\1\0\x10\x10", 8), "image/vnd.microsoft.icon"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"GIF89a..", "image/gif"},
      {"ID3\x04", "audio/mpeg"},
      {"\xFF\xFB\x90\x64", "audio/mpeg"},
      {"\xFF\xF3\x48\xC4", "audio/mpeg"},
      {"wOFF\0", "application/font-woff"},
      {"wOF2\0", "application/font-woff"},
      {"PK\x03\x04", "application/zip"},
      {"%PDF-1.7", "application/pdf"},
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"<!DOCTYPE html>", "text/html"},
      {"  \n<HTML lang=en>", "text/html"},
      {"<!-- c -->", "text/html"},
      {"<p>x", "text/html"},
      {"\xEF\xBB\xBFhello", "text/plain"},
      {"<pre>", ""},  // "<p" must end at a space or ">"
      {"{\"version\":3}", ""},
      {"import x from './y.js'", ""},
      {"User-agent: *", ""},
      {"\xFF\xFF", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto sniffed = sniff_signature(bytes(c.content));
    EXPECT_EQ(sniffed.value_or(""), c.type) << c.content;
  }
}

TEST(ContentType, ExtensionTable) {
  struct Case {
    std::string path, type;
  };
  // The match is case-sensitive, and an unknown extension gives text/html: "a.js.map" counts as
  // "map" and not "js", and "a.JS" is not "js".
  const std::vector<Case> cases = {
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.js", "text/javascript"},
      {"a.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.bin", "application/octet-stream"},
      {"a.rtf", "application/rtf"},
      {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},
      {"a.js.map", "text/html"},
      {"a.JS", "text/html"},
      {"notes", "text/html"},
      {"css", "text/css"},  // no "." at all: the whole path is the extension
      {"dir.v2/file", "text/html"},
  };
  for (const Case& c : cases) EXPECT_EQ(type_for_extension(c.path), c.type) << c.path;
}

TEST(ContentType, SignatureFirstExceptForSvgAndPlainText) {
  const std::string png("\x89PNG\r\n\x1A\n", 8);
  // The bytes beat the name here: PNG data under an .ico name is served as image/png.
  EXPECT_EQ(content_type_for("favicon.ico", bytes(png)), "image/png");
  EXPECT_EQ(content_type_for("logo.svg", bytes("<?xml version=\"1.0\"?><svg/>")), "image/svg+xml");
  // For .svg the name wins even over a full PNG signature. Without that exception, an SVG that
  // opens with an XML declaration would be served as text/xml.
  EXPECT_EQ(content_type_for("logo.svg", bytes(png)), "image/svg+xml");
  EXPECT_EQ(content_type_for("sitemap.xml", bytes("<?xml version=\"1.0\"?>")), "text/xml");
  // A sniffed "text/plain" (byte-order mark) does not count.
  EXPECT_EQ(content_type_for("app.js", bytes("\xEF\xBB\xBF"
                                             "export {}")),
            "text/javascript");
  EXPECT_EQ(content_type_for("notes", bytes("<!doctype html>")), "text/html");
  EXPECT_EQ(content_type_for("data.json", bytes("{}")), "application/json");
}

}  // namespace
}  // namespace sonvera::assets
