/*
 * Shares connections between threads and reuses the prepared statements on each. A Lease takes a
 * connection from the Pool, a Query borrows a statement from that connection by its SQL text, and
 * a Transaction rolls back unless committed. Queries and transactions must end before their lease,
 * which gives the connection away.
 */
#include "store/sql.hpp"

#include <algorithm>

namespace sonvera::store::sql {

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  if (value) return bind(index, *value);
  bind_null(index);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  if (value) return bind(index, *value);
  bind_null(index);
  return *this;
}

std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return text(col);
}

std::optional<std::int64_t> Statement::opt_integer(int col) const {
  if (is_null(col)) return std::nullopt;
  return integer(col);
}

// The statements are owned by all, while idle only points at the free ones. Map nodes do not move,
// so the returned Kept pointer survives later insertions.
std::pair<Connection::Kept*, Statement*> Connection::checkout(std::string_view sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) found = statements_.emplace(std::string(sql), Kept{}).first;
  Kept& kept = found->second;
  if (!kept.idle.empty()) {
    Statement* s = kept.idle.back();
    kept.idle.pop_back();
    return {&kept, s};
  }
  auto fresh = prepare(sql);
  kept.all.push_back(std::move(fresh));
  return {&kept, kept.all.back().get()};
}

Query::~Query() {
  try {
    statement_->reset();
  } catch (...) {
    // A statement that cannot be reset is not handed out again.
    return;
  }
  kept_->idle.push_back(statement_);
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (...) {
  }
}

void Transaction::commit() {
  connection_.exec("COMMIT");
  // Not reached when COMMIT throws, so the destructor then tries a ROLLBACK.
  done_ = true;
}

namespace {
// The pools whose connection this thread holds now.
thread_local std::vector<const Pool*> held_by_this_thread;
}  // namespace

Pool::Pool(Opener open, std::size_t limit, std::size_t keep_idle)
    : open_(std::move(open)), limit_(limit), keep_idle_(keep_idle) {}

Pool::Lease::Lease(Pool& pool) : pool_(pool) {
  auto& held = held_by_this_thread;
  if (std::find(held.begin(), held.end(), &pool_) != held.end()) {
    throw Error("a second database connection was asked for on one thread");
  }
  connection_ = pool_.acquire();
  // Recorded after acquire succeeds, since a constructor that throws runs no destructor to erase
  // the entry.
  held.push_back(&pool_);
}

Pool::Lease::~Lease() {
  auto& held = held_by_this_thread;
  held.erase(std::find(held.begin(), held.end(), &pool_));
  pool_.release(std::move(connection_));
}

std::unique_ptr<Connection> Pool::acquire() {
  {
    std::unique_lock lock(mutex_);
    // With limit 2, two connections open and none idle, the caller waits here.
    freed_.wait(lock, [&] { return !idle_.empty() || limit_ == 0 || open_count_ < limit_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // Reserves the slot before unlocking, so other threads cannot pass the limit while open_ runs;
    // a failed open gives it back.
    ++open_count_;
  }
  try {
    return open_();
  } catch (...) {
    std::lock_guard lock(mutex_);
    --open_count_;
    freed_.notify_one();
    throw;
  }
}

void Pool::release(std::unique_ptr<Connection> connection) {
  std::unique_ptr<Connection> closing;  // closed outside the lock
  {
    std::lock_guard lock(mutex_);
    if (connection->usable() && idle_.size() < keep_idle_) {
      idle_.push_back(std::move(connection));
    } else {
      closing = std::move(connection);
      --open_count_;
    }
  }
  freed_.notify_one();
}

}  // namespace sonvera::store::sql
