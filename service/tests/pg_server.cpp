/*
 * Runs a throwaway PostgreSQL server as a child process and hands out URLs that lead to it. The
 * constructor finds the binaries, makes the folder, runs initdb to completion, then starts the
 * server and polls it until it answers. Data, logs and socket share that one folder, so the URLs
 * are built from its path and stop() can clear up by deleting it. A pid_ above zero means a server
 * that still has to be ended and reaped.
 */
#include "pg_server.hpp"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sonvera::test {

namespace fs = std::filesystem;

namespace {

// SONVERA_PG_BINDIR, else the newest /usr/lib/postgresql/N/bin with a server.
fs::path find_server_binaries() {
  // Once the variable is set no other place is searched: a wrong folder throws instead of quietly
  // testing against another installed server.
  if (const char* dir = std::getenv("SONVERA_PG_BINDIR")) {
    if (fs::exists(fs::path(dir) / "postgres") && fs::exists(fs::path(dir) / "initdb")) return dir;
    throw std::runtime_error(std::string("SONVERA_PG_BINDIR=") + dir +
                             " holds no PostgreSQL server (postgres, initdb)");
  }
  fs::path best;
  int best_version = -1;
  // With an error_code a missing folder gives an empty loop, so the install hint below is thrown
  // and not a bare filesystem error.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    // Versions compare as numbers, so 16 beats 9, which would win as text. A name without leading
    // digits counts as 0.
    int version = std::atoi(entry.path().filename().c_str());
    fs::path bin = entry.path() / "bin";
    if (version > best_version && fs::exists(bin / "postgres") && fs::exists(bin / "initdb")) {
      best = bin;
      best_version = version;
    }
  }
  if (best.empty()) {
    throw std::runtime_error(
        "the PostgreSQL server is not installed (no /usr/lib/postgresql/*/bin/postgres): "
        "run scripts/install-deps.sh, or set SONVERA_PG_BINDIR");
  }
  return best;
}

std::string tail_of(const fs::path& log) {
  std::ifstream in(log);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Runs `args` in a child whose output goes to `log`, as uid/gid when asked.
// With `tie_to_parent`, the child is sent SIGINT (the server's fast shutdown)
// should this process die first.
pid_t spawn(const std::vector<std::string>& args, const fs::path& log, bool drop, uid_t uid,
            gid_t gid, bool tie_to_parent) {
  // The server's own folder: the caller's may be closed to the server's user.
  const std::string cwd = log.parent_path().string();
  // Opened before the fork, with the caller's rights. O_CLOEXEC closes this descriptor at exec,
  // while the dup2 copies on 1 and 2 stay open.
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot write " + log.string());
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Taken before the fork: if the parent dies before prctl takes effect no signal will come, but
  // getppid() then differs and the child exits.
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(out, 2);
    // Groups and gid go first, since after setuid the process may no longer change them. Each
    // failing step has its own exit code, 124 to 127.
    if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    if (chdir(cwd.c_str()) != 0) _exit(124);
    // After the change of user, which clears the parent-death signal.
    if (tie_to_parent && (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent)) _exit(125);
    // execv does not search PATH, so args[0] must be the program's path. It returns on failure
    // alone.
    execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(out);
  if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

std::string url_for(const fs::path& socket_dir, const std::string& extra) {
  return "postgresql:///postgres?host=" + socket_dir.string() + "&user=postgres" + extra;
}

struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};

}  // namespace

PgServer::PgServer() : bin_(find_server_binaries()) {
  char tmpl[] = "/tmp/sonvera-pg-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary folder");
  folder_ = tmpl;
  if (geteuid() == 0) {
    // The server refuses to run as root.
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) throw std::runtime_error("running as root, and there is no user \"nobody\"");
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    drop_privileges_ = true;
    // mkdtemp makes the folder for its owner alone, so without this the server's user could not
    // enter it.
    if (chown(folder_.c_str(), uid_, gid_) != 0) {
      throw std::runtime_error("cannot hand " + folder_.string() + " to nobody");
    }
  }
  try {
    run_initdb();
    start();
    wait_until_ready();
  } catch (...) {
    // No destructor runs when a constructor throws, so the child and folder are cleared here. The
    // exception already carries its log tail, read before the log is deleted.
    stop();
    throw;
  }
}

PgServer::~PgServer() { stop(); }

void PgServer::run_initdb() {
  const fs::path log = folder_ / "initdb.log";
  pid_t pid = spawn({(bin_ / "initdb").string(), "-D", (folder_ / "data").string(), "-U",
                     "postgres", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                    log, drop_privileges_, uid_, gid_, false);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("initdb failed:\n" + tail_of(log));
  }
}

void PgServer::start() {
  // Durability is not what these tests are about: skip the disk flushes.
  pid_ = spawn(
      {(bin_ / "postgres").string(), "-D", (folder_ / "data").string(), "-k", folder_.string(),
       "-c", "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
       "full_page_writes=off", "-c", "max_connections=200", "-c", "shared_buffers=32MB"},
      folder_ / "server.log", drop_privileges_, uid_, gid_, true);
}

void PgServer::wait_until_ready() {
  const std::string conninfo = "host=" + folder_.string() + " user=postgres dbname=postgres";
  for (int i = 0; i < 600; ++i) {
    if (PQping(conninfo.c_str()) == PQPING_OK) return;
    int status = 0;
    // The child is reaped here, so pid_ is reset: stop() must not signal a number the system may
    // hand to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the PostgreSQL server stopped at start:\n" +
                               tail_of(folder_ / "server.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the PostgreSQL server did not answer within 30 s:\n" +
                           tail_of(folder_ / "server.log"));
}

void PgServer::stop() noexcept {
  if (pid_ > 0) {
    kill(pid_, SIGINT);
    int status = 0;
    // Waits up to 200 × 50 ms = 10 s for a clean shutdown. If the loop reaped the child, the next
    // waitpid returns -1, not 0, and SIGKILL is skipped.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string PgServer::admin_url() const { return url_for(folder_, ""); }

std::string PgServer::fresh_url() {
  const std::string schema = "t" + std::to_string(++schemas_);
  std::unique_ptr<PGconn, ConnDeleter> c(PQconnectdb(admin_url().c_str()));
  if (PQstatus(c.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("cannot reach the test server: ") +
                             PQerrorMessage(c.get()));
  }
  // The name is our own counter, not outside input.
  PGresult* r = PQexec(c.get(), ("CREATE SCHEMA " + schema).c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  if (!ok) throw std::runtime_error(std::string("CREATE SCHEMA: ") + PQerrorMessage(c.get()));
  // %3D decodes to "=", so each connection made with this URL starts with, say, search_path=t1.
  return url_for(folder_, "&options=-csearch_path%3D" + schema);
}

PgServer& shared_pg_server() {
  static PgServer server;
  return server;
}

}  // namespace sonvera::test
