// Moving an installation from one database to another (SQLite to the
// PostgreSQL server of a cluster, typically): row by row, every column as
// text, so the engines' own conversions apply on the way in.
#include <string>
#include <vector>

#include "store/sql_store.hpp"

namespace sonvera::store {

namespace {

// In the order foreign keys need. Instances and upload claims describe
// processes that are running now, not the installation: they stay behind.
constexpr const char* kTables[] = {"users",   "tokens",  "items", "chapters", "notes",
                                   "surveys", "uploads", "jobs",  "settings"};

std::vector<std::string> columns(sql::Connection& db, const char* sql, const std::string& table) {
  std::vector<std::string> out;
  sql::Query s(db, sql);
  s->bind(1, table);
  while (s->step()) out.push_back(s->text(0));
  return out;
}

std::string joined(const std::vector<std::string>& names, bool numbered) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += numbered ? "?" + std::to_string(i + 1) : names[i];
  }
  return out;
}

// Table and column names come from our own list and the source's schema,
// never from outside input; values are bound.
std::int64_t copy_table(sql::Connection& from, sql::Connection& to,
                        const std::vector<std::string>& cols, const std::string& table) {
  sql::Query read(from, "SELECT " + joined(cols, false) + " FROM " + table);
  const std::string insert =
      "INSERT INTO " + table + "(" + joined(cols, false) + ") VALUES(" + joined(cols, true) + ")";
  std::int64_t rows = 0;
  while (read->step()) {
    sql::Query write(to, insert);
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
      write->bind(c + 1, read->opt_text(c));
    }
    write->run();
    ++rows;
  }
  return rows;
}

}  // namespace

std::vector<std::pair<std::string, std::int64_t>> SqlStore::copy_into(SqlStore& target) {
  if (schema_version() != target.schema_version()) {
    throw StoreError("the two databases are at different schema versions");
  }
  sql::Pool::Lease from(*pool_);
  sql::Pool::Lease to(*target.pool_);
  sql::Transaction read_tx(*from);
  sql::Transaction write_tx(*to);
  {
    sql::Query s(*to, "SELECT count(*) FROM users");
    if (s->step() && s->integer(0) > 0) throw StoreError("the target database holds accounts");
  }
  std::vector<std::pair<std::string, std::int64_t>> copied;
  for (const std::string table : kTables) {
    auto cols = columns(*from, dialect_.columns_of_table, table);
    if (cols != columns(*to, target.dialect_.columns_of_table, table)) {
      throw StoreError("the two databases differ in the columns of " + table);
    }
    copied.emplace_back(table, copy_table(*from, *to, cols, table));
  }
  // Jobs start free: the leases were held by the old installation's workers.
  to->exec("UPDATE jobs SET lease_owner = NULL, lease_until_ms = NULL");
  if (*target.dialect_.after_copy) to->exec(target.dialect_.after_copy);
  write_tx.commit();
  read_tx.commit();
  return copied;
}

}  // namespace sonvera::store
