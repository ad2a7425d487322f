// Where the store lives, as the command line names it:
//   sqlite:            the data folder's service.db (the default)
//   sqlite:DIR         DIR/service.db, another installation's data folder
//   postgresql://…     a PostgreSQL database (postgres://… too), as libpq reads it
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/sql_store.hpp"

namespace sonvera::store {

struct StoreUrl {
  enum class Kind { kSqlite, kPostgres };
  Kind kind = Kind::kSqlite;
  std::filesystem::path sqlite_file;  // kSqlite
  std::string conninfo;               // kPostgres: the URL as given
};

class BadStoreUrl : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Pure: reads the text only. Throws BadStoreUrl, whose message never repeats
// the URL (it may hold a password).
StoreUrl parse_store_url(std::string_view url, const std::filesystem::path& data_dir);

// The URL fit for logs and messages: any password replaced by "***".
std::string redact_store_url(std::string_view url);

// Opens (and migrates) the store the URL names.
std::unique_ptr<SqlStore> open_store(const StoreUrl& url);

}  // namespace sonvera::store
