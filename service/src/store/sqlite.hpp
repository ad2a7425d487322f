// The SQLite engine behind the store's SQL connection interface.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "store/sql.hpp"

namespace sonvera::store::sql {

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::filesystem::path& file);
  ~SqliteConnection() override;

  void exec(const std::string& sql) override;
  std::int64_t changes() const override { return sqlite3_changes64(db_); }
  // Takes the write lock at once: a reader upgraded later could deadlock.
  void begin() override { exec("BEGIN IMMEDIATE"); }

 protected:
  std::unique_ptr<Statement> prepare(std::string_view sql) override;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace sonvera::store::sql
