#pragma once

#include <cstddef>
#include <string>

#include "store/sql_store.hpp"

namespace sonvera::store {

// PostgreSQL through libpq. At most `connections` are open at once (the
// server serves a bounded number, shared by every instance); a caller waits
// for a free one. Migrations run when the store opens.
class PostgresStore final : public SqlStore {
 public:
  static constexpr std::size_t kDefaultConnections = 16;
  // `conninfo`: a postgresql:// URL or a libpq connection string.
  explicit PostgresStore(const std::string& conninfo,
                         std::size_t connections = kDefaultConnections);
};

}  // namespace sonvera::store
