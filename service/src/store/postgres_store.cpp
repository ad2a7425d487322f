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
    // Claims take turns, cluster-wide, for the moment of choosing: each then
    // sees every lease taken before it, so no account gets more than its
    // share. Claims are rare (one per job run); renewals never wait on this.
    "SELECT pg_advisory_xact_lock(7235107735447631002)",
    " FOR UPDATE OF j SKIP LOCKED",
    "SELECT column_name FROM information_schema.columns "
    "WHERE table_schema = current_schema() AND table_name = ?1 ORDER BY ordinal_position",
    "SELECT setval(pg_get_serial_sequence('notes', 'seq'), COALESCE(MAX(seq), 0) + 1, false) "
    "FROM notes; "
    "SELECT setval(pg_get_serial_sequence('surveys', 'id'), COALESCE(MAX(id), 0) + 1, false) "
    "FROM surveys",
};

}  // namespace

PostgresStore::PostgresStore(const std::string& conninfo, std::size_t connections)
    : SqlStore(postgres_pool(conninfo, connections), kPostgres, schema::migrate_postgres,
               schema::postgres_version) {}

}  // namespace sonvera::store
