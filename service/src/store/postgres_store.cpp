#include "store/postgres_store.hpp"

#include "store/postgres.hpp"
#include "store/schema.hpp"

namespace sonvera::store {

namespace {

std::unique_ptr<sql::Pool> postgres_pool(const std::string& conninfo, std::size_t connections) {
  if (connections == 0) connections = 1;
  return std::make_unique<sql::Pool>(
      [conninfo] { return std::make_unique<sql::PostgresConnection>(conninfo); }, connections,
      connections);
}

// E-mail addresses compare ignoring ASCII case only, like SQLite's NOCASE,
// through the expression the unique index is built on.
constexpr Dialect kPostgres = {
    R"(lower(email COLLATE "C") = lower(?1 COLLATE "C"))",
    R"(ON CONFLICT ((lower(email COLLATE "C"))) DO NOTHING)",
};

}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo, std::size_t connections)
    : SqlStore(postgres_pool(conninfo, connections), kPostgres, schema::migrate_postgres,
               schema::postgres_version) {}

}  // namespace sonvera::store
