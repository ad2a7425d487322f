// A private PostgreSQL server for tests, from the system's packages: a fresh
// cluster made by initdb in a temporary folder, the server listening only on
// a Unix socket in that folder (no TCP port to collide with anyone's), and
// gone with the folder when the test process ends. Run as root, the cluster
// belongs to the unprivileged user "nobody", as the server demands.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace sonvera::test {

class PgServer {
 public:
  // Throws std::runtime_error saying what is missing or what failed.
  PgServer();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // A postgresql:// URL of a new empty schema of its own, so tests sharing
  // the server never see each other's tables.
  std::string fresh_url();
  // The superuser's URL of the server's first database.
  std::string admin_url() const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void run_initdb();
  void start();
  void wait_until_ready();
  void stop() noexcept;

  std::filesystem::path bin_;
  std::filesystem::path folder_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool drop_privileges_ = false;
  pid_t pid_ = -1;
  int schemas_ = 0;
};

// The one server of this test process, started on first use.
PgServer& shared_pg_server();

}  // namespace sonvera::test
