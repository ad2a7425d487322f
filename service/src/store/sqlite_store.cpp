#include "store/sqlite_store.hpp"

#include "store/schema.hpp"
#include "store/sqlite.hpp"

namespace sonvera::store {

namespace {

std::unique_ptr<sql::Pool> sqlite_pool(const std::filesystem::path& file) {
  // No limit: a connection is a little memory. Idle ones are kept for as
  // many threads as the HTTP server runs, so a burst never reopens files.
  return std::make_unique<sql::Pool>(
      [file] { return std::make_unique<sql::SqliteConnection>(file); }, 0, 128);
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file)
    : SqlStore(sqlite_pool(file),
               // BEGIN IMMEDIATE already makes job claims take turns.
               {"email = ?1", "ON CONFLICT(email) DO NOTHING", "", "",
                "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                // AUTOINCREMENT follows the largest id stored.
                ""},
               schema::migrate_sqlite, schema::sqlite_version) {}

}  // namespace sonvera::store
