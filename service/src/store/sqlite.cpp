/*
 * Runs the store's SQL on SQLite: a connection opens and configures one database file, and the
 * statements it prepares bind values, step through rows and read columns. Errors from opening,
 * preparing, binding, stepping and exec all surface as Error with SQLite's message. A statement is
 * used in a fixed order: bind, step until it returns false, reset, and only then bind again.
 * Connections are opened without SQLite's own mutex, so one must not be used by two threads at the
 * same time.
 */
#include "store/sqlite.hpp"

#include <mutex>

namespace sonvera::store::sql {

namespace {

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view context) {
  std::string msg(context);
  msg += ": ";
  msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw Error(msg);
}

// Before the library starts: its memory statistics take one process-wide
// lock on every allocation, which the request threads would queue on.
void configure_library_once() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    // If this throws, the destructor does not run, but SQLite leaves stmt_ null on failure, so
    // nothing leaks.
    if (rc != SQLITE_OK) fail(db_, rc, "prepare");
  }
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  void bind_text(int index, std::string_view value) override {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step.
    check(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
  }
  void bind_int(int index, std::int64_t value) override {
    check(sqlite3_bind_int64(stmt_, index, value));
  }
  void bind_null(int index) override { check(sqlite3_bind_null(stmt_, index)); }

  bool step() override {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, rc, "step");
  }

  void reset() override {
    // The result is ignored because sqlite3_reset only repeats the error that step already threw.
    // Bindings survive a reset, so they are cleared separately.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  // NULL and empty text both give an empty string; ask is_null first where the difference matters.
  // The byte count is read after the text, since fetching it may convert the value.
  std::string text(int col) const override {
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
  }
  std::int64_t integer(int col) const override { return sqlite3_column_int64(stmt_, col); }
  bool is_null(int col) const override { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, rc, "bind");
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
  // Must come before the open, which starts the library; after that the setting is refused.
  configure_library_once();
  int rc =
      sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = "cannot open database " + file.string() + ": " +
                      (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // SQLite usually hands out a handle even when opening fails, so it is closed here, after its
    // message was copied.
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(msg);
  }
  // Other processes (the user command) may write while the server runs.
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  // SQLite keeps this setting per connection, so each new one has to turn it on.
  exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() {
  // Statements are finalised by the base class's members after this body,
  // and sqlite3_close_v2 waits for them.
  sqlite3_close_v2(db_);
}

void SqliteConnection::exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // Copied before sqlite3_free releases the original.
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw Error(msg);
  }
}

std::unique_ptr<Statement> SqliteConnection::prepare(std::string_view sql) {
  return std::make_unique<SqliteStatement>(db_, sql);
}

}  // namespace sonvera::store::sql
