/*
 * Follows asset requests from URL to response: the URL gives a path, the path a key, and the key a
 * row whose bytes become the body. serve runs one request and collects its log lines. The
 * RequestTable cases check key, type and log line together, and the tests after them take headers,
 * repaired HTML, damaged rows, hostile URLs and the path helpers one at a time. Tests that need
 * damaged or absent rows build their own table; the others that serve requests share bundle().
 */
#include "assets/request.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "test_table.hpp"

namespace sonvera::assets {
namespace {

constexpr std::string_view kOrigin = "sonvera://localhost";
// The explicit length of 16 keeps the NUL bytes: eight of signature, four of chunk length and four
// of chunk name.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const std::string kStartPage =
    "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"UTF-8\" /><title>Sonvera "
    "App</title></head>"
    "<body><div id=\"app\"></div></body></html>\n";
const std::string kEntryScript =
    "import{a as e}from\"./add-Xy_1-abc.js\";e();\n//# sourceMappingURL=index-Ab3_x-9Z.js.map\n";
// 4010 bytes that shrink to far fewer when compressed, so the body check also covers output much
// longer than its stream.
const std::string kMp3 = std::string("ID3\x04\0\0\0\0\0\x10", 10) + std::string(4000, '\x55');

// Compressing the files is done once, on first use. Sharing the result between tests works because
// they get only a const reference.
const testing::TestTable& bundle() {
  static const testing::TestTable table({
      {"/index.html", kStartPage},
      {"/assets/index-Ab3_x-9Z.js", kEntryScript},
      {"/assets/index-Ab3_x-9Z.css", "body{margin:0}"},
      {"/assets/home.lazy-Qw3rTy12.js.map", "{\"version\":3,\"sources\":[]}"},
      {"/assets/amy-2-Hh88_-aa.mp3", kMp3},
      {"/assets/poppins-latin-400-normal-AbCdEf12.woff2", "wOF2\0\1\0\0"},
      {"/assets/poppins-latin-400-normal-AbCdEf12.woff", "wOFF\0\1\0\0"},
      {"/assets/voice-amy-Zz99Zz99.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)},
      {"/assets/logo.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/favicon.ico", kPng},
      {"/manifest.json", "{\"manifest_version\":3}"},
      {"/robots.txt", "User-agent: *\nAllow: /\n"},
      {"/sitemap.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><urlset/>"},
      {"/about.html", "<p>about</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/bad.html", "<p>\xFF</p>"},
  });
  return table;
}

struct Served {
  std::optional<AssetResponse> response;
  std::vector<std::string> log;
};

Served serve(const AssetTable& table, std::string_view url) {
  Served out;
  // Each line is copied into a string, since the view need not stay valid after the callback
  // returns.
  out.response = handle_asset_request(table, url, kOrigin,
                                      [&](std::string_view line) { out.log.emplace_back(line); });
  return out;
}

// One request and what it must produce. A non-empty log means exactly one line with that text.
struct Case {
  std::string url;
  std::string key;
  std::string type;
  std::string log;  // empty: no line
};

// GoogleTest finds this overload through the namespace of Case and prints the URL for a failing
// case in place of a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.url; }

// Test names must be unique and may hold only letters, digits and underscores. Other characters
// become "_", which can make two URLs look alike, so the index goes in front: the first case, "/",
// becomes "0__" and the second, with nothing after the host, "1_".
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::to_string(info.index) + "_";
  std::string_view url = info.param.url;
  if (url.starts_with("sonvera://localhost"))
    url.remove_prefix(std::string_view("sonvera://localhost").size());
  // isalnum is undefined for negative values other than EOF, which a plain char above 0x7F can be,
  // hence the cast.
  for (char ch : url) name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
  return name;
}

class RequestTable : public ::testing::TestWithParam<Case> {};

TEST_P(RequestTable, ServesKeyTypeAndLogLine) {
  const Case& c = GetParam();
  Served s = serve(bundle().table(), c.url);
  ASSERT_TRUE(s.response) << c.url;
  EXPECT_EQ(s.response->status, 200);
  EXPECT_EQ(s.response->served_key, c.key) << c.url;
  EXPECT_EQ(s.response->content_type, c.type) << c.url;
  if (c.log.empty()) {
    // front() is evaluated only if the check fails, and then the log holds at least one line.
    EXPECT_TRUE(s.log.empty()) << c.url << ": " << s.log.front();
  } else {
    ASSERT_EQ(s.log.size(), 1u) << c.url;
    EXPECT_EQ(s.log[0], c.log);
  }
  // Whatever the request, the body is the whole row as built.
  auto whole = bundle().table().lookup(c.key);
  ASSERT_TRUE(whole);
  // HTML is left out because its text may be repaired on the way out and then differs from the
  // row.
  if (!c.key.ends_with(".html")) {
    EXPECT_EQ(s.response->body.view(), whole->view());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, RequestTable,
    ::testing::Values(
        Case{"sonvera://localhost/", "/index.html", "text/html", ""},
        Case{"sonvera://localhost", "/index.html", "text/html", ""},
        Case{"sonvera://localhost/index.html/", "/index.html", "text/html", ""},
        Case{"sonvera://localhost/notes?x=1#top", "/index.html", "text/html",
             "Asset `notes` not found; fallback to notes.html"},
        Case{"sonvera://localhost/readalong/7/3", "/index.html", "text/html",
             "Asset `readalong/7/3` not found; fallback to readalong/7/3.html"},
        Case{"sonvera://localhost/assets/index-Ab3_x-9Z.js?v=3", "/assets/index-Ab3_x-9Z.js",
             "text/javascript", ""},
        Case{"sonvera://localhost/assets/index%2DAb3_x-9Z.js", "/assets/index-Ab3_x-9Z.js",
             "text/javascript", ""},
        Case{"sonvera://localhost/assets/home.lazy-Qw3rTy12.js.map",
             "/assets/home.lazy-Qw3rTy12.js.map", "text/html", ""},
        Case{"sonvera://localhost/favicon.ico?v=2", "/favicon.ico", "image/png", ""},
        Case{"sonvera://localhost/Index.html", "/index.html", "text/html",
             "Asset `Index.html` not found; fallback to Index.html.html"},
        Case{"sonvera://localhost/assets/amy-2-Hh88_-aa.mp3", "/assets/amy-2-Hh88_-aa.mp3",
             "audio/mpeg", ""},
        Case{"sonvera://localhost/assets/poppins-latin-400-normal-AbCdEf12.woff2",
             "/assets/poppins-latin-400-normal-AbCdEf12.woff2", "application/font-woff", ""},
        Case{"sonvera://localhost/assets/poppins-latin-400-normal-AbCdEf12.woff",
             "/assets/poppins-latin-400-normal-AbCdEf12.woff", "application/font-woff", ""},
        Case{"sonvera://localhost/assets/voice-amy-Zz99Zz99.webp",
             "/assets/voice-amy-Zz99Zz99.webp", "image/webp", ""},
        Case{"sonvera://localhost/assets/logo.svg", "/assets/logo.svg", "image/svg+xml", ""},
        Case{"sonvera://localhost/assets/index-Ab3_x-9Z.css", "/assets/index-Ab3_x-9Z.css",
             "text/css", ""},
        Case{"sonvera://localhost/assets//index-Ab3_x-9Z.css", "/assets/index-Ab3_x-9Z.css",
             "text/css", ""},
        Case{"sonvera://localhost/assets\\index-Ab3_x-9Z.css", "/assets/index-Ab3_x-9Z.css",
             "text/css", ""},
        Case{"sonvera://localhost/assets%5Cindex-Ab3_x-9Z.css", "/assets/index-Ab3_x-9Z.css",
             "text/css", ""},
        Case{"sonvera://localhost/manifest.json", "/manifest.json", "application/json", ""},
        Case{"sonvera://localhost/robots.txt", "/robots.txt", "text/plain", ""},
        Case{"sonvera://localhost/sitemap.xml", "/sitemap.xml", "text/xml", ""},
        Case{"sonvera://localhost/about", "/about.html", "text/html",
             "Asset `about` not found; fallback to about.html"},
        Case{"sonvera://localhost/docs/", "/docs/index.html", "text/html",
             "Asset `docs` not found; fallback to docs.html"},
        // Type follows the request path, not the key that was found.
        Case{"sonvera://localhost/missing.css", "/index.html", "text/html",
             "Asset `missing.css` not found; fallback to missing.css.html"},
        Case{"https://elsewhere.example/assets/index-Ab3_x-9Z.js", "/index.html", "text/html", ""}),
    case_name);

TEST(Request, ResponseHeadersNameTheTypeAndTheOrigin) {
  Served s = serve(bundle().table(), "sonvera://localhost/manifest.json");
  ASSERT_TRUE(s.response);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The headers are compared as an ordered list, so their order and the absence of further ones
  // are checked too.
  EXPECT_EQ(s.response->headers, (Headers{{"Content-Type", "application/json"},
                                          {"Access-Control-Allow-Origin", "sonvera://localhost"}}));
}

TEST(Request, HtmlWithInvalidUtf8IsServedRepaired) {
  Served s = serve(bundle().table(), "sonvera://localhost/bad.html");
  ASSERT_TRUE(s.response);
  // The single byte 0xFF becomes the three bytes of U+FFFD, so the body grows from 8 to 10 bytes.
  EXPECT_EQ(s.response->body.view(), "<p>\xEF\xBF\xBD</p>");
}

TEST(Request, DamagedRowsCountAsMissing) {
  std::string good = testing::brotli_compress("console.log(1)");
  // The second list is stored without compression, so these rows exist but cannot be restored.
  // They hold plain garbage, a stream short of its last two bytes, and a complete stream with two
  // bytes too many. Each must fall through to the start page, with no partial content served.
  const testing::TestTable table({{"/index.html", kStartPage}},
                                 {{"/garbage.js", "\x12\x34\x56 not brotli"},
                                  {"/cut.js", good.substr(0, good.size() - 2)},
                                  {"/trailing.js", good + "xx"}});
  for (std::string name : {"garbage.js", "cut.js", "trailing.js"}) {
    Served s = serve(table.table(), "sonvera://localhost/" + name);
    ASSERT_TRUE(s.response) << name;
    EXPECT_EQ(s.response->served_key, "/index.html") << name;
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0], "Asset `" + name + "` not found; fallback to " + name + ".html");
  }
}

TEST(Request, NothingAtAllGivesNoResponse) {
  // The start page is the last fallback, so when its own row is damaged the result is empty.
  const testing::TestTable broken({}, {{"/index.html", "damaged"}});
  Served s = serve(broken.table(), "sonvera://localhost/");
  EXPECT_FALSE(s.response);
  // With no rows at all the outcome is the same, whatever path is asked for.
  const testing::TestTable empty({});
  EXPECT_FALSE(serve(empty.table(), "sonvera://localhost/notes").response);
}

// Hostile paths resolve like any other missing key: the table is the only
// thing consulted, and the log line carries no raw control characters.
TEST(Request, HostileInputFallsBackToTheStartPage) {
  // The inputs aim at different steps: unfinished or non-hex escapes, NUL bytes, parent folders in
  // plain, encoded and backslash form, overlong and surrogate UTF-8, encoded line breaks, very
  // long paths, and paths made of separators alone.
  const std::vector<std::string> urls = {
      "sonvera://localhost/%",
      "sonvera://localhost/%4",
      "sonvera://localhost/%zz%G1",
      "sonvera://localhost/%00",
      std::string("sonvera://localhost/a") + '\0' + "b",
      "sonvera://localhost/..",
      "sonvera://localhost/../../etc/passwd",
      "sonvera://localhost/..%2F..%2Fetc%2Fpasswd",
      "sonvera://localhost/..\\..\\windows\\win.ini",
      "sonvera://localhost/%C0%AE%C0%AE/%C0%AF",
      "sonvera://localhost/%E0%80%80",
      "sonvera://localhost/%ED%A0%80",
      "sonvera://localhost/\xFF\xFE",
      "sonvera://localhost/%0A%0DAsset%20forged",
      "sonvera://localhost/" + std::string(100000, 'a'),
      "sonvera://localhost/" + std::string(3000, '%'),
      "sonvera://localhost//////",
      "sonvera://localhost\\",
  };
  for (const std::string& url : urls) {
    Served s = serve(bundle().table(), url);
    ASSERT_TRUE(s.response) << url.substr(0, 60);
    EXPECT_EQ(s.response->served_key, "/index.html") << url.substr(0, 60);
    // An encoded line break such as %0A would start a new line in the log if it were written raw.
    // The cast matters where char is signed: bytes of U+FFFD would be negative there and count as
    // below 0x20.
    for (const std::string& line : s.log)
      for (char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << url.substr(0, 60);
  }
}

TEST(Request, LogLineShowsTheDecodedPath) {
  // %C3%A9 decodes to a valid character and stays, the lone %FF turns into U+FFFD, and the query
  // is dropped before the name is logged.
  Served s = serve(bundle().table(), "sonvera://localhost/caf%C3%A9%FF?q=1");
  ASSERT_EQ(s.log.size(), 1u);
  EXPECT_EQ(s.log[0],
            "Asset `caf\xC3\xA9\xEF\xBF\xBD` not found; fallback to caf\xC3\xA9\xEF\xBF\xBD.html");
}

struct PathCase {
  std::string url, path, key;
};

// request_path drops the query, the fragment and one trailing slash, and decodes escapes;
// path_to_key then unifies separators. In "a%2Fb%2F" the last slash is still encoded when the
// trailing one is removed, so the path is "a/b/" and only the key loses it. "//" gives an empty
// path, not the start page's name, and so the key "/".
TEST(Request, PathAndKeyRules) {
  const std::vector<PathCase> cases = {
      {"sonvera://localhost/", "index.html", "/index.html"},
      {"sonvera://localhost/a/b/", "a/b", "/a/b"},
      {"sonvera://localhost/a//b", "a//b", "/a/b"},
      {"sonvera://localhost/a\\b", "a\\b", "/a/b"},
      {"sonvera://localhost/a%2Fb%2F", "a/b/", "/a/b"},
      {"sonvera://localhost/#x?y", "index.html", "/index.html"},
      {"sonvera://localhost?a=/b", "index.html", "/index.html"},
      {"sonvera://localhost//", "", "/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(request_path(c.url, kOrigin), c.path) << c.url;
    EXPECT_EQ(path_to_key(request_path(c.url, kOrigin)), c.key) << c.url;
  }
}

}  // namespace
}  // namespace sonvera::assets
