// The client's pages, when the service is given a built client to serve.
#include <filesystem>
#include <map>

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"

namespace sonvera::http {

namespace {

namespace fs = std::filesystem;
using Req = httplib::Request;
using Res = httplib::Response;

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
  // Matches the last extension exactly as written: "app.js.map" gives application/json, while
  // ".PNG" is not in the table and gets the fallback.
  auto it = types.find(p.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace

// Tests prefixes, not whole segments: "/audio" covers "/audio" and "/audio/x", but "/user" without
// its slash is no API path. A GET route group missing here would have its unknown paths answered
// with index.html.
bool is_api_path(const std::string& path) {
  static const char* const prefixes[] = {"/user/",    "/audio",  "/pdf/",    "/notes/",
                                         "/payment/", "/money/", "/stripe/", "/storage/",
                                         "/media/",   "/feed/",  "/health"};
  for (const char* p : prefixes) {
    if (path.rfind(p, 0) == 0) return true;
  }
  return false;
}

bool is_client_file_request(const ServerConfig& cfg, const httplib::Request& req) {
  return cfg.client_dir && (req.method == "GET" || req.method == "HEAD") && !is_api_path(req.path);
}

namespace {

void client_file(const App& app, const Req& req, Res& res) {
  if (!app.cfg.client_dir || is_api_path(req.path)) throw not_found();
  const fs::path& root = *app.cfg.client_dir;
  // Drops the leading slash, as root / "/x" would discard root, then folds dots: "/a/../../b"
  // becomes "../b", which the next line turns away. "/" becomes empty and so gets index.html.
  fs::path rel = fs::path(req.path).relative_path().lexically_normal();
  bool inside = !rel.empty() && *rel.begin() != "..";
  std::error_code ec;
  fs::path file = root / rel;
  if (inside && fs::is_regular_file(file, ec)) {
    // Files under assets/ may be cached for 365 days without asking again, so a changed file there
    // needs a new name.
    bool hashed = rel.begin() != rel.end() && *rel.begin() == "assets";
    res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    send_file(res, file, mime_for(file), static_cast<std::size_t>(fs::file_size(file, ec)));
    return;
  }
  // Every other page path belongs to the client's router.
  fs::path index = root / "index.html";
  // Reached by paths that name no file, such as "/library/42"; the 404 comes only when index.html
  // itself is absent.
  if (!fs::is_regular_file(index, ec)) throw not_found();
  res.set_header("Cache-Control", "no-cache");
  send_file(res, index, "text/html", static_cast<std::size_t>(fs::file_size(index, ec)));
}

}  // namespace

void add_client_file_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  // The library tries handlers in the order they were added, so this catch-all must be added after
  // the other GET routes.
  svr.Get(".*", [a](const Req& req, Res& res) { client_file(*a, req, res); });
}

}  // namespace sonvera::http
