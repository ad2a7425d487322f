// What the store needs of a SQL database, whichever engine holds it: a
// connection that keeps its prepared statements, statements with typed
// binding (outside values travel only as bound parameters), transactions,
// and a pool of connections shared by the threads of one process.
//
// Statements are written once, with SQLite's numbered parameters (?1, ?2…);
// an engine that numbers them differently rewrites them when it prepares.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace sonvera::store::sql {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement {
 public:
  virtual ~Statement() = default;

  virtual void bind_text(int index, std::string_view value) = 0;
  virtual void bind_int(int index, std::int64_t value) = 0;
  virtual void bind_null(int index) = 0;
  // Runs the statement on the first call; true while a row is available.
  virtual bool step() = 0;
  // Ready to run again, with no values bound.
  virtual void reset() = 0;

  virtual std::string text(int col) const = 0;
  virtual std::int64_t integer(int col) const = 0;
  virtual bool is_null(int col) const = 0;

  Statement& bind(int index, std::string_view value) {
    bind_text(index, value);
    return *this;
  }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::int64_t value) {
    bind_int(index, value);
    return *this;
  }
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bind(int index, const std::optional<std::int64_t>& value);

  // Binds all values to ?1, ?2, ... in order.
  template <typename... Args>
  Statement& bind_all(const Args&... args) {
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }

  // Runs a statement that returns no rows.
  void run() {
    while (step()) {
    }
  }
  std::optional<std::string> opt_text(int col) const;
  std::optional<std::int64_t> opt_integer(int col) const;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Runs SQL text that takes no parameters (schema changes, transaction words).
  virtual void exec(const std::string& sql) = 0;
  // Rows changed by the statement run last on this connection.
  virtual std::int64_t changes() const = 0;
  virtual void begin() = 0;
  // False once the connection cannot be used again (the server went away).
  virtual bool usable() const { return true; }

  // The prepared statements of one SQL text.
  struct Kept {
    std::vector<std::unique_ptr<Statement>> all;
    std::vector<Statement*> idle;
  };
  // A prepared statement for this SQL text, prepared on first use and kept
  // for the connection's life. A statement still in use (a query run while
  // another one with the same text is being read) gets a second copy.
  std::pair<Kept*, Statement*> checkout(std::string_view sql);

 protected:
  virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;

 private:
  std::map<std::string, Kept, std::less<>> statements_;
};

// One use of a kept statement: reset and handed back when it goes out of scope.
class Query {
 public:
  Query(Connection& connection, std::string_view sql) {
    std::tie(kept_, statement_) = connection.checkout(sql);
  }
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Statement* operator->() const { return statement_; }
  Statement& operator*() const { return *statement_; }

 private:
  Connection::Kept* kept_;
  Statement* statement_;
};

// BEGIN … COMMIT, rolled back when left by an exception.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// Connections opened on demand and kept for reuse. With a limit, callers wait
// for a free one: a database server serves only so many connections. A thread
// holds at most one connection at a time, so waiting can never deadlock; a
// second lease on the same thread is refused as a programming error.
class Pool {
 public:
  using Opener = std::function<std::unique_ptr<Connection>()>;
  // `limit` 0: no limit on open connections (an embedded database).
  Pool(Opener open, std::size_t limit, std::size_t keep_idle);

  class Lease {
   public:
    explicit Lease(Pool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<Connection> connection_;
  };

 private:
  std::unique_ptr<Connection> acquire();
  void release(std::unique_ptr<Connection> connection);

  Opener open_;
  std::size_t limit_;
  std::size_t keep_idle_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_count_ = 0;
};

}  // namespace sonvera::store::sql
