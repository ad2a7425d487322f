#pragma once

#include <filesystem>

#include "store/sql_store.hpp"

namespace sonvera::store {

// SQLite in WAL mode: a connection for each thread that is in the store at
// the moment (kept for reuse), so readers never wait for each other.
// Migrations run when the store opens.
class SqliteStore final : public SqlStore {
 public:
  explicit SqliteStore(const std::filesystem::path& file);
};

}  // namespace sonvera::store
