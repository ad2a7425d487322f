// The PostgreSQL engine (libpq) behind the store's SQL connection interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "store/sql.hpp"

struct pg_conn;

namespace sonvera::store::sql {

// SQLite's ?1, ?2… as PostgreSQL's $1, $2…; quoted text is left alone.
std::string dollar_parameters(std::string_view sql);

class PostgresConnection final : public Connection {
 public:
  // `conninfo`: a libpq connection string or postgresql:// URL.
  explicit PostgresConnection(const std::string& conninfo);
  ~PostgresConnection() override;

  void exec(const std::string& sql) override;
  std::int64_t changes() const override { return changes_; }
  void begin() override { exec("BEGIN"); }
  bool usable() const override;

  // For the statements: the handle, and what the last one changed.
  pg_conn* handle() const { return conn_; }
  void set_changes(std::int64_t n) { changes_ = n; }

 protected:
  std::unique_ptr<Statement> prepare(std::string_view sql) override;

 private:
  pg_conn* conn_ = nullptr;
  std::int64_t changes_ = 0;
  int prepared_ = 0;
};

}  // namespace sonvera::store::sql
