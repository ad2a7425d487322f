/*
 * Turns the store setting into a StoreUrl, opens the matching backend and masks passwords for
 * display. parse_store_url picks the kind by prefix and fills the one field that belongs to it;
 * open_store then looks at the kind alone to choose which field to hand over. redact_store_url
 * works on the raw text instead, so it also takes text that parse_store_url would refuse.
 */
#include "store/store_url.hpp"

#include "store/postgres_store.hpp"
#include "store/sqlite_store.hpp"

namespace sonvera::store {

namespace {

constexpr std::string_view kSqlite = "sqlite:";

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Hides the value of every password=… parameter of the query part.
std::string redact_query(std::string query) {
  for (std::size_t at = 0; (at = query.find("password=", at)) != std::string::npos;) {
    // Only a match right after '?' or '&' starts a parameter; inside a longer name it is stepped
    // over by the 9 characters of "password=".
    if (at > 0 && query[at - 1] != '?' && query[at - 1] != '&') {
      at += 9;
      continue;
    }
    std::size_t value = at + 9;
    std::size_t end = query.find('&', value);
    query.replace(value, end == std::string::npos ? std::string::npos : end - value, "***");
    // Resumes after the three stars, so the search moves forward even when the value was empty.
    at = value + 3;
  }
  return query;
}

}  // namespace

StoreUrl parse_store_url(std::string_view url, const std::filesystem::path& data_dir) {
  StoreUrl out;
  // Without the second test, a bare "sqlite:" would give an empty folder and so a service.db in
  // the working directory.
  if (url.empty() || url == kSqlite) {
    out.sqlite_file = data_dir / "service.db";
    return out;
  }
  if (starts_with(url, kSqlite)) {
    std::string_view dir = url.substr(kSqlite.size());
    // One slash is fine: "sqlite:/srv/a" gives /srv/a/service.db.
    if (starts_with(dir, "//")) {
      throw BadStoreUrl("a SQLite store is named sqlite:DIR, with the data folder after the colon");
    }
    out.sqlite_file = std::filesystem::path(std::string(dir)) / "service.db";
    return out;
  }
  if (starts_with(url, "postgresql://") || starts_with(url, "postgres://")) {
    out.kind = StoreUrl::Kind::kPostgres;
    out.conninfo = std::string(url);
    return out;
  }
  throw BadStoreUrl("the store is named sqlite:, sqlite:DIR or postgresql://…");
}

std::string redact_store_url(std::string_view url) {
  std::string out(url);
  std::size_t scheme = out.find("://");
  if (scheme == std::string::npos) return out;
  std::size_t authority = scheme + 3;
  std::size_t end = out.find_first_of("/?", authority);
  std::size_t at = out.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at != std::string::npos && at >= authority) {
    std::size_t colon = out.find(':', authority);
    // A colon after the '@' introduces a port and stays.
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  std::size_t query = out.find('?');
  // The '?' goes along, since redact_query needs a separator before the first parameter.
  if (query != std::string::npos) out = out.substr(0, query) + redact_query(out.substr(query));
  return out;
}

std::unique_ptr<SqlStore> open_store(const StoreUrl& url) {
  if (url.kind == StoreUrl::Kind::kPostgres) return std::make_unique<PostgresStore>(url.conninfo);
  return std::make_unique<SqliteStore>(url.sqlite_file);
}

}  // namespace sonvera::store
