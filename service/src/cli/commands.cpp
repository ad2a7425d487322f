/*
 * Turns the command line into one of the program's commands and returns its exit code. The run
 * function picks a handler, which parses its own options into Args, opens the data folder and
 * store, does its work and prints the outcome. Bad input and storage trouble travel upward as
 * UsageError and DataError, and run alone maps them to messages and exit codes. Serving keeps a
 * job runner and an HTTP server alive until a signal or socket failure, while the demo and mail
 * commands push items through a runner one at a time in the foreground.
 */
#include "cli/commands.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/demo_samples.hpp"
#include "cli/password_input.hpp"
#include "convert/kinds.hpp"
#include "convert/readers/mail.hpp"
#include "domain/accounts.hpp"
#include "domain/library.hpp"
#include "domain/plan_states.hpp"
#include "http/server.hpp"
#include "jobs/fetcher.hpp"
#include "jobs/job_runner.hpp"
#include "storage/blob_store.hpp"
#include "store/store_url.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::cli {

namespace fs = std::filesystem;

namespace {

// The address is fixed, so a second demo run finds the account the first one made instead of
// creating another.
constexpr const char* kDemoEmail = "demo@sonvera.local";

const char* const kUsageText =
    R"(usage:
  sonvera-service serve [--listen HOST:PORT] [--data DIR] [--store URL] [--allow-origin ORIGIN]...
                        [--public-url URL] [--client-dir DIR] [--rate-limit N]
                        [--max-upload-mb N] [--workers N] [--max-words N] [--job-lease-s N]
                        [--allow-private-addresses] [--quiet]
  sonvera-service migrate [--data DIR] [--store URL]   (brings the store's schema up to date)
  sonvera-service migrate --from sqlite:DIR --to postgresql://...   (copies an installation)
  sonvera-service user add EMAIL [--data DIR]      (password read from standard input)
  sonvera-service user list [--data DIR]
  sonvera-service user delete EMAIL [--data DIR]
  sonvera-service user plan EMAIL none|yearly|yearly-canceled|expiring|store
                             [--ends YYYY-MM-DD] [--data DIR]
  sonvera-service demo [--data DIR] [--reset-password]
  sonvera-service import-mail --user EMAIL FILE.eml [--data DIR]   (FILE - reads standard input)

Every command that uses the data folder also takes --store URL: sqlite: (the default,
the data folder's service.db) or postgresql://... (one database shared by several instances,
with --data a folder they share).
defaults: --listen 127.0.0.1:8787, --data $XDG_DATA_HOME/sonvera-service
          (~/.local/share/sonvera-service); --rate-limit 20 requests/s per caller (0: off);
          --max-upload-mb 512; --workers 3 conversions at once (one account takes at most
          all but one); --max-words 1000000 per document; --job-lease-s 60 (a dead
          instance's jobs are taken over this long after its last renewal); web
          addresses that lead to loopback, private or other local networks are refused
          unless --allow-private-addresses is given (a single-user machine, tests)
)";

// Thrown for a mistake in what the user typed; run answers it with the message, the whole usage
// text and kUsage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown when the data folder or store cannot be opened. It gives its own exit code, kDataFolder,
// and leaves out the usage text, since the command line itself was well formed.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Options and positional arguments after the command words.
struct Args {
  // Arguments that do not start with two dashes, in the order given. A lone "-" lands here too,
  // which is how import-mail receives its request for standard input.
  std::vector<std::string> positional;
  // Values by option name, dashes included. A repeated option collects its values in order, and a
  // name is present only with at least one value.
  std::map<std::string, std::vector<std::string>> options;
  std::vector<std::string> flags;

  // The name is matched with its dashes, as in "--quiet". Giving a flag twice is harmless, because
  // only its presence is tested.
  bool flag(const std::string& name) const {
    return std::find(flags.begin(), flags.end(), name) != flags.end();
  }
  // For options that make sense once: absence gives nullopt, and a repeat is an error instead of
  // letting one value silently win.
  std::optional<std::string> one(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    if (it->second.size() > 1) throw UsageError(name + " given more than once");
    // front() is valid because parse creates a map entry only while pushing a value into it.
    return it->second.front();
  }
  // For options that may repeat, such as --allow-origin; absence gives an empty list.
  std::vector<std::string> many(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::vector<std::string>{} : it->second;
  }
};

// Splits the arguments from index first onward, which is 2 after a single command word and 3 after
// two, as in "user add". Each command passes the option names it accepts, so an option that
// belongs to another command is refused as unknown.
Args parse(int argc, char** argv, int first, const std::vector<std::string>& valued,
           const std::vector<std::string>& boolean) {
  Args a;
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0) {
      std::string name = arg;
      std::optional<std::string> value;
      if (auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
        if (!value) {
          if (i + 1 >= argc) throw UsageError(name + " needs a value");
          // The value is the next argument whatever it looks like, and advancing i keeps the loop
          // from reading it again as a positional or an option.
          value = argv[++i];
        }
        a.options[name].push_back(*value);
      } else if (std::find(boolean.begin(), boolean.end(), name) != boolean.end() && !value) {
        a.flags.push_back(name);
      } else {
        throw UsageError("unknown option " + arg);
      }
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

// Tries XDG_DATA_HOME, then HOME; a variable that is set but empty counts as unset, so the path is
// never built from an empty base.
fs::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return fs::path(xdg) / "sonvera-service";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "sonvera-service";
  }
  throw UsageError("no --data given and neither XDG_DATA_HOME nor HOME is set");
}

fs::path data_dir(const Args& a) {
  auto d = a.one("--data");
  return d ? fs::path(*d) : default_data_dir();
}

// Everything a command needs from the data folder and the store.
struct Data {
  // Both objects are owned here and handed to runners and servers by reference, so a Data must be
  // declared before them and outlive them.
  std::unique_ptr<storage::BlobStore> blobs;
  std::unique_ptr<store::SqlStore> store;
  std::string store_shown;  // the store's URL without its password
};

// Separates two kinds of failure: a store URL that cannot be parsed is a UsageError, while a
// folder or database that cannot be opened is a DataError.
Data open_data(const fs::path& dir, const Args& a) {
  // Without --store the SQLite form is used, with the data folder passed along to locate its file.
  const std::string url = a.one("--store").value_or("sqlite:");
  store::StoreUrl where;
  try {
    where = store::parse_store_url(url, dir);
  } catch (const store::BadStoreUrl& e) {
    throw UsageError(std::string("--store: ") + e.what());
  }
  Data d;
  // This string ends up on the console, so a URL that may carry a password is redacted first. For
  // SQLite the file path is more useful than the URL.
  d.store_shown = where.kind == store::StoreUrl::Kind::kSqlite ? where.sqlite_file.string()
                                                               : store::redact_store_url(url);
  try {
    // The blob store comes first because constructing it makes the folders, and a default SQLite
    // file lives in the same data folder.
    d.blobs = std::make_unique<storage::BlobStore>(dir);
    d.store = store::open_store(where);
  } catch (const std::exception& e) {
    throw DataError(e.what());
  }
  return d;
}

Data open_data(const Args& a) { return open_data(data_dir(a), a); }

// A plausibility check and not a full address grammar: something on both sides of the first at
// sign, no blanks or line breaks, at most 320 bytes. "a@b" passes; "@b" fails on at > 0, and "a@"
// fails because at + 1 equals the size of 2.
bool valid_email(const std::string& e) {
  auto at = e.find('@');
  return at != std::string::npos && at > 0 && at + 1 < e.size() && e.size() <= 320 &&
         e.find_first_of(" \t\r\n") == std::string::npos;
}

std::string new_password() { return util::random_token(12); }

// ------------------------------------------------------------------ serve

// An option holding a whole number from 1 to `max`, when given.
std::optional<long long> whole_number(const Args& a, const char* option, long long max,
                                      const char* wanted) {
  auto text = a.one(option);
  if (!text) return std::nullopt;
  // Zero doubles as the mark for unreadable text, since the accepted range starts at 1. "12x"
  // converts to 12 but uses 2 of 3 characters and is reset to 0; text that is no number, or too
  // large for long long, throws and leaves 0. All of them then fail the one range check below.
  long long n = 0;
  try {
    std::size_t used = 0;
    n = std::stoll(*text, &used);
    if (used != text->size()) n = 0;
  } catch (...) {
  }
  if (n <= 0 || n > max) throw UsageError(std::string(option) + " wants " + wanted);
  return n;
}

// Checks every option before opening the store, so a typing mistake leaves the data folder
// untouched. After that the order matters: block signals, bind the port, start the workers, start
// the signal thread, then listen.
int serve(int argc, char** argv) {
  Args a = parse(argc, argv, 2,
                 {"--listen", "--data", "--store", "--allow-origin", "--public-url", "--client-dir",
                  "--rate-limit", "--max-upload-mb", "--workers", "--max-words", "--job-lease-s"},
                 {"--quiet", "--allow-private-addresses"});
  if (!a.positional.empty()) throw UsageError("unexpected argument " + a.positional.front());
  std::string listen = a.one("--listen").value_or("127.0.0.1:8787");
  // The last colon is the separator because an IPv6 host contains colons itself: "[::1]:8787"
  // splits into "[::1]" and "8787", and the brackets are then removed to leave "::1".
  auto colon = listen.rfind(':');
  if (colon == std::string::npos) throw UsageError("--listen wants HOST:PORT");
  std::string host = listen.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // The value -1 stands for an unreadable port, as 0 is within the accepted range. Text with
  // trailing characters, such as "80x", is turned back into -1 by the length comparison.
  int port = -1;
  try {
    std::size_t used = 0;
    port = std::stoi(listen.substr(colon + 1), &used);
    if (used != listen.size() - colon - 1) port = -1;
  } catch (...) {
  }
  if (host.empty() || port < 0 || port > 65535) throw UsageError("--listen wants HOST:PORT");

  http::ServerConfig cfg;
  cfg.allowed_origins = a.many("--allow-origin");
  for (const auto& o : cfg.allowed_origins) {
    if (o.find("://") == std::string::npos) {
      throw UsageError("--allow-origin wants an origin such as http://localhost:5173");
    }
  }
  if (auto u = a.one("--public-url")) {
    if (u->rfind("http://", 0) != 0 && u->rfind("https://", 0) != 0) {
      throw UsageError("--public-url wants an http or https address");
    }
    cfg.public_url = *u;
  }
  if (auto c = a.one("--client-dir")) {
    // Checked at startup, so a wrong folder stops the command here and not at the first page
    // request.
    if (!fs::is_regular_file(fs::path(*c) / "index.html")) {
      throw UsageError("--client-dir " + *c + " holds no index.html");
    }
    // Made absolute so that the setting no longer depends on the working directory.
    cfg.client_dir = fs::absolute(*c);
  }
  if (auto r = a.one("--rate-limit")) {
    try {
      cfg.rate_per_s = std::stod(*r);
    } catch (...) {
      throw UsageError("--rate-limit wants a number of requests per second");
    }
    // The burst is ten seconds' worth of requests but at least 10: a rate of 20 gives 200, and a
    // rate of 0.5 would give 5 and is raised to 10.
    cfg.rate_burst = std::max(10.0, cfg.rate_per_s * 10);
  }
  // The ceiling of 1024 * 1024 MB keeps the conversion to bytes well inside long long: at most 2
  // to the power 40.
  if (auto mb = whole_number(a, "--max-upload-mb", 1024LL * 1024, "a whole number of MB")) {
    cfg.max_upload_bytes = *mb * 1024 * 1024;
  }
  const int workers = static_cast<int>(
      whole_number(a, "--workers", 64, "a number of conversions at once from 1 to 64")
          .value_or(jobs::kDefaultWorkers));
  jobs::JobOptions job_options;
  if (auto w = whole_number(a, "--max-words", 1'000'000'000, "a whole number of words")) {
    job_options.max_words = *w;
  }
  if (auto l = whole_number(a, "--job-lease-s", 3600, "a number of seconds from 1 to 3600")) {
    job_options.lease_ms = *l * 1000;
  }
  cfg.log_requests = !a.flag("--quiet");
  // Kept in a variable of its own because the startup messages print it.
  fs::path dir = data_dir(a);
  Data d = open_data(dir, a);

  // Signals go to one waiting thread, not to whichever thread runs.
  sigset_t sigs;
  sigemptyset(&sigs);
  sigaddset(&sigs, SIGINT);
  sigaddset(&sigs, SIGTERM);
  // This must come before any thread is started. New threads inherit the mask, so SIGINT and
  // SIGTERM stay pending until sigwait takes them instead of ending the process through their
  // default action.
  pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
  // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the whole
  // process; ignored, it shows up as an ordinary write error.
  signal(SIGPIPE, SIG_IGN);

  // From here on the objects refer to those declared above them. Locals are destroyed in reverse
  // order, so the server goes before the runner, and the runner before the fetcher, the pipeline
  // and the store.
  auto pipeline = jobs::make_convert_pipeline();
  jobs::FetchLimits fetch_limits;
  fetch_limits.allow_private_addresses = a.flag("--allow-private-addresses");
  jobs::CurlFetcher fetcher(fetch_limits);
  jobs::JobRunner runner(*d.store, *d.blobs, *pipeline, fetcher, job_options);
  http::Server server(cfg, *d.store, *d.blobs, runner);
  // Binding comes before any thread is started, so a failure can simply return with nothing to
  // stop or join. The returned port is the one printed below.
  int bound = server.bind(host, port);
  if (bound < 0) {
    std::fprintf(stderr,
                 "sonvera-service: cannot listen on %s (port in use or address not available)\n",
                 listen.c_str());
    return kCannotListen;
  }
  runner.start(workers);

  // Sleeps in sigwait until one of the blocked signals arrives, then stops the server, which lets
  // listen() return on the main thread. As an ordinary thread it may use fprintf and call the
  // server, which a signal handler could not do freely.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&sigs, &sig);
    std::fprintf(stderr, "Stopping (signal %d)\n", sig);
    server.stop();
  });

  // Puts back the brackets removed during parsing, because a URL needs them around an IPv6 host.
  std::string shown_host = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::printf("Listening on http://%s:%d\n", shown_host.c_str(), bound);
  std::printf("Public address: %s\n", server.public_url().c_str());
  std::printf("Data folder: %s\n", dir.c_str());
  std::printf("Store: %s\n", d.store_shown.c_str());
  if (d.store->list_users().empty()) {
    std::printf(
        "No accounts yet. Create one with:\n  sonvera-service user add EMAIL --data %s\n"
        "or a demo account with a sample library:\n  sonvera-service demo --data %s\n",
        dir.c_str(), dir.c_str());
  } else {
    std::printf("Sign in with an account of this data folder (sonvera-service user list).\n");
  }
  if (cfg.client_dir)
    std::printf("Open %s/ in a browser to use the app.\n", server.public_url().c_str());
  // The next call blocks for as long as the service runs. When standard output is a pipe or a file
  // it is buffered, and these lines would stay unseen without the flush.
  std::fflush(stdout);

  bool ok = server.listen();
  // listen() also returns when the socket fails; wake the waiter in any case.
  pthread_kill(waiter.native_handle(), SIGTERM);
  // The thread uses sigs and server by reference and must end before they go out of scope;
  // destroying a std::thread that is still joinable would also terminate the program.
  waiter.join();
  // Comes after listen() has returned, so the runner outlasts the serving of requests that use it.
  runner.stop();
  return ok ? kOk : kFailure;
}

// ------------------------------------------------------------------- user

int user_command(int argc, char** argv) {
  if (argc < 3) throw UsageError("user needs add, list, delete or plan");
  std::string sub = argv[2];
  // Only the plan subcommand takes --ends; the others refuse it as unknown.
  Args a = parse(argc, argv, 3,
                 sub == "plan" ? std::vector<std::string>{"--data", "--store", "--ends"}
                               : std::vector<std::string>{"--data", "--store"},
                 {});
  // Handled ahead of the argument count check below, which expects at least an EMAIL.
  if (sub == "list") {
    if (!a.positional.empty()) throw UsageError("user list takes no arguments");
    Data d = open_data(a);
    for (const auto& u : d.store->list_users()) {
      std::printf("%s\t%s\tcreated %s\n", u.email.c_str(), u.id.c_str(),
                  util::date_utc(u.created_at_ms).c_str());
    }
    return kOk;
  }
  if (a.positional.size() != (sub == "plan" ? 2u : 1u)) {
    throw UsageError("user " + sub + " needs " + (sub == "plan" ? "EMAIL and a plan" : "EMAIL"));
  }
  const std::string email = a.positional[0];
  if (sub == "add") {
    if (!valid_email(email)) throw UsageError("not an e-mail address: " + email);
    Data d = open_data(a);
    // Looked up before the password is read, so that nobody is asked for one in vain. It does not
    // replace the Conflict handler below: another process sharing the store can create the same
    // account between the two calls.
    if (d.store->find_user_by_email(email)) {
      std::fprintf(stderr, "sonvera-service: an account for %s exists already\n", email.c_str());
      return kFailure;
    }
    auto pw = read_password();
    if (!pw || pw->empty()) {
      std::fprintf(stderr, "sonvera-service: no password given on standard input\n");
      return kFailure;
    }
    if (pw->size() > 1024) {
      std::fprintf(stderr, "sonvera-service: the password is too long\n");
      return kFailure;
    }
    try {
      auto u = d.store->create_user(email, util::hash_password(*pw));
      std::printf("Created %s (%s)\n", u.email.c_str(), u.id.c_str());
    } catch (const store::Conflict&) {
      std::fprintf(stderr, "sonvera-service: an account for %s exists already\n", email.c_str());
      return kFailure;
    }
    return kOk;
  }
  Data d = open_data(a);
  auto user = d.store->find_user_by_email(email);
  if (!user) {
    std::fprintf(stderr, "sonvera-service: no account for %s\n", email.c_str());
    return kFailure;
  }
  if (sub == "delete") {
    domain::delete_account(*d.store, *d.blobs, user->id);
    std::printf("Deleted %s and everything it held\n", email.c_str());
    return kOk;
  }
  if (sub == "plan") {
    // A local account has no paid plan unless an administrator records one.
    const std::string kind = a.positional[1];
    // The name is checked before anything is written, and both an unknown name and a PlanError
    // from make_plan end as usage errors, so set_plan runs only with a complete plan.
    auto state = domain::plan_state_from_name(kind);
    if (!state) throw UsageError("plan must be one of " + std::string(domain::kPlanStateNames));
    store::Plan plan;
    try {
      plan = domain::make_plan(*state, util::now_ms(), a.one("--ends"));
    } catch (const domain::PlanError& e) {
      throw UsageError(e.what());
    }
    d.store->set_plan(user->id, plan);
    std::printf("Plan of %s set to %s\n", email.c_str(), kind.c_str());
    return kOk;
  }
  throw UsageError("unknown user command " + sub);
}

// ------------------------------------------------------------------- demo

int demo(int argc, char** argv) {
  // Creates the demo account with its sample items, or, for an existing account, changes nothing
  // unless --reset-password is given. With that flag and no account yet, the normal creation path
  // runs.
  Args a = parse(argc, argv, 2, {"--data", "--store"}, {"--reset-password"});
  if (!a.positional.empty()) throw UsageError("unexpected argument " + a.positional.front());
  Data d = open_data(a);
  if (auto existing = d.store->find_user_by_email(kDemoEmail)) {
    if (!a.flag("--reset-password")) {
      std::fprintf(stderr,
                   "The demo account %s exists already; nothing was changed. "
                   "Use --reset-password for a new password.\n",
                   kDemoEmail);
      return kOk;
    }
    // The store is handed only the hash, so the clear password has to be printed here for the user
    // to learn it. The account's items are left alone.
    std::string pw = new_password();
    d.store->set_password(existing->id, util::hash_password(pw));
    std::printf("Email: %s\nPassword: %s\n", kDemoEmail, pw.c_str());
    return kOk;
  }

  std::string pw = new_password();
  store::User user;
  try {
    user = d.store->create_user(kDemoEmail, util::hash_password(pw));
  } catch (const store::Conflict&) {
    std::fprintf(stderr, "The demo account %s exists already; nothing was changed.\n", kDemoEmail);
    return kOk;
  }

  auto pipeline = jobs::make_convert_pipeline();
  jobs::CurlFetcher fetcher;
  // The runner's workers are not started; each sample is passed to run_now in turn.
  jobs::JobRunner runner(*d.store, *d.blobs, *pipeline, fetcher);
  int failed = 0;
  for (const auto& sample : demo_samples()) {
    domain::NewItem new_item{user.id, user.voice, "sample:" + sample.name, {}, sample.title};
    store::Item item =
        domain::create_item_with_source(*d.store, *d.blobs, new_item, sample.text,
                                        {sample.content_type, sample.name}, util::now_ms());
    runner.run_now(item.id);
    // Read again from the store, because the local item is a copy from before the run and does not
    // show the new status.
    auto done = d.store->get_item_any_user(item.id);
    if (!done || done->status != store::status::kComplete) ++failed;
  }
  // Failed samples are reported but do not change the exit code: the account exists and its
  // password still has to be shown.
  if (failed) {
    std::fprintf(stderr, "%d of the sample items could not be narrated (see above)\n", failed);
  }
  std::printf("Email: %s\nPassword: %s\n", kDemoEmail, pw.c_str());
  return kOk;
}

// ------------------------------------------------------------ import-mail

// A saved message is narrated like a web page; its attachments of accepted
// kinds become items of their own.
int import_mail(int argc, char** argv) {
  Args a = parse(argc, argv, 2, {"--data", "--store", "--user"}, {});
  if (a.positional.size() != 1)
    throw UsageError("import-mail wants one FILE.eml, or - for standard input");
  auto email = a.one("--user");
  if (!email) throw UsageError("import-mail needs --user EMAIL");
  // 256u << 20 is 268435456 bytes, the 256 MB named in the error message.
  constexpr std::size_t kMaxMessageBytes = 256u << 20;
  std::string raw;
  {
    std::ifstream file;
    const bool from_stdin = a.positional.front() == "-";
    if (!from_stdin) {
      file.open(a.positional.front(), std::ios::binary);
      if (!file) throw UsageError("cannot read " + a.positional.front());
    }
    std::istream& in = from_stdin ? std::cin : file;
    char buf[65536];
    // The last block is usually short, which makes read() fail although bytes arrived; gcount()
    // keeps those. A file of 100000 bytes gives 65536, then 34464 with a failed read, then 0,
    // which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
      raw.append(buf, static_cast<std::size_t>(in.gcount()));
      // Tested after each block, so at most one buffer beyond the limit is held in memory before
      // an endless input is refused.
      if (raw.size() > kMaxMessageBytes) throw UsageError("the message is larger than 256 MB");
    }
  }
  // Opened once the whole message is in memory, so an unreadable file or an oversized message
  // never touches the store.
  Data d = open_data(a);
  auto user = d.store->find_user_by_email(*email);
  if (!user) {
    std::fprintf(stderr, "sonvera-service: no account %s\n", email->c_str());
    return kFailure;
  }

  const convert::mail::Message message = convert::mail::parse_message(raw);
  struct Source {
    std::string title, bytes, content_type, name;
  };
  std::vector<Source> sources;
  // Quoted text does not count as content: a plain reply holding nothing but a quotation gets no
  // item of its own, though its attachments are still considered. An HTML part is enough by
  // itself.
  if (!convert::mail::strip_quoted_text(message.text).empty() || !message.html.empty()) {
    sources.push_back({message.subject.empty() ? "E-mail" : message.subject,
                       convert::mail::message_page(message), "text/html", "message.html"});
  } else {
    std::fprintf(stderr, "The message has no text of its own to narrate.\n");
  }
  for (const auto& att : message.attachments) {
    // A refused attachment is named with its reason and skipped. It does not count as a failure,
    // but if nothing else remains the command still ends with kFailure.
    if (auto reason = convert::refusal_reason(att.content_type, att.file_name)) {
      std::fprintf(stderr, "Skipped the attachment %s: %s\n", att.file_name.c_str(),
                   reason->c_str());
      continue;
    }
    sources.push_back({att.file_name, att.bytes, att.content_type, att.file_name});
  }

  auto pipeline = jobs::make_convert_pipeline();
  jobs::CurlFetcher fetcher;
  jobs::JobRunner runner(*d.store, *d.blobs, *pipeline, fetcher);
  int failed = 0;
  // Each source stands alone: when one cannot be added or narrated it is counted and the loop goes
  // on with the next.
  for (const auto& src : sources) {
    domain::NewItem new_item{user->id, user->voice, "mail:" + src.name, {}, {}};
    store::Item item;
    try {
      item = domain::create_item_with_source(*d.store, *d.blobs, new_item, src.bytes,
                                             {src.content_type, src.name}, util::now_ms());
    } catch (const std::exception& e) {
      ++failed;
      std::fprintf(stderr, "Could not add %s: %s\n", src.title.c_str(), e.what());
      continue;
    }
    std::printf("Narrating %s ...\n", src.title.c_str());
    std::fflush(stdout);
    runner.run_now(item.id);
    auto done = d.store->get_item_any_user(item.id);
    if (!done || done->status != store::status::kComplete) {
      ++failed;
      std::fprintf(stderr, "Could not narrate %s: %s\n", src.title.c_str(),
                   done ? done->error_reason.c_str() : "the item is gone");
    } else {
      std::printf("Added %s\n", src.title.c_str());
    }
  }
  // Success needs at least one source and no failures, so a script can tell a message with nothing
  // to import from a completed import.
  return failed == 0 && !sources.empty() ? kOk : kFailure;
}

// ---------------------------------------------------------------- migrate

// A SQLite installation's uploads and narrations, when its folder is not the
// data folder the copy is for: copied beside the records that name them.
void copy_data_files(const store::StoreUrl& source, const fs::path& dir) {
  if (source.kind != store::StoreUrl::Kind::kSqlite) return;
  const fs::path from_dir = source.sqlite_file.parent_path();
  std::error_code ec;
  // The error_code form does not throw when the target folder is absent; it returns false, and the
  // copy goes ahead.
  if (fs::equivalent(from_dir, dir, ec)) return;
  storage::BlobStore target(dir);  // makes the folders
  for (const char* sub : {"uploads", "items"}) {
    if (!fs::exists(from_dir / sub)) continue;
    // Files already present in the target are kept as they are, so running the copy again adds
    // just the missing ones.
    fs::copy(from_dir / sub, dir / sub,
             fs::copy_options::recursive | fs::copy_options::skip_existing);
  }
  std::printf("Copied the files of %s to %s\n", from_dir.c_str(), dir.c_str());
}

// Without --from/--to: brings one store's schema up to date (serve does the
// same as it starts). With them: copies an installation's records into an
// empty store, and its files into the data folder when that is another one.
int migrate(int argc, char** argv) {
  Args a = parse(argc, argv, 2, {"--data", "--store", "--from", "--to"}, {});
  if (!a.positional.empty()) throw UsageError("unexpected argument " + a.positional.front());
  auto from = a.one("--from");
  auto to = a.one("--to");
  if (!from && !to) {
    // Opening the store is the whole upgrade; what follows reports the version reached.
    Data d = open_data(a);
    std::printf("Store %s is at schema version %d\n", d.store_shown.c_str(),
                d.store->schema_version());
    return kOk;
  }
  // Copying needs both ends named. --store is refused here because it would be a third store with
  // no part in the copy.
  if (!from || !to || a.one("--store")) {
    throw UsageError("migrate copies with both --from URL and --to URL (and no --store)");
  }
  const fs::path dir = data_dir(a);
  store::StoreUrl source, target;
  try {
    source = store::parse_store_url(*from, dir);
    target = store::parse_store_url(*to, dir);
  } catch (const store::BadStoreUrl& e) {
    throw UsageError(e.what());
  }
  std::unique_ptr<store::SqlStore> src, dst;
  try {
    // Both stores are opened before any row moves, so an unreachable target is noticed before
    // copying begins.
    src = store::open_store(source);
    dst = store::open_store(target);
  } catch (const std::exception& e) {
    throw DataError(e.what());
  }
  for (const auto& [table, rows] : src->copy_into(*dst)) {
    std::printf("%-9s %lld rows\n", table.c_str(), static_cast<long long>(rows));
  }
  // Files follow the records, so a failed record copy throws before any file is written to the
  // data folder.
  copy_data_files(source, dir);
  std::printf("Copied %s to %s\n", store::redact_store_url(*from).c_str(),
              store::redact_store_url(*to).c_str());
  return kOk;
}

}  // namespace

int run(int argc, char** argv) {
  // Runs ahead of every command, since several of them hash passwords or draw random tokens.
  util::crypto_init();
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    // Asked-for help goes to standard output and succeeds; a bare call is a mistake, so the same
    // text goes to standard error with kUsage.
    std::fputs(kUsageText, argc < 2 ? stderr : stdout);
    return argc < 2 ? kUsage : kOk;
  }
  const std::string cmd = argv[1];
  try {
    if (cmd == "serve") return serve(argc, argv);
    if (cmd == "user") return user_command(argc, argv);
    if (cmd == "demo") return demo(argc, argv);
    if (cmd == "import-mail") return import_mail(argc, argv);
    if (cmd == "migrate") return migrate(argc, argv);
    throw UsageError("unknown command " + cmd);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "sonvera-service: %s\n\n%s", e.what(), kUsageText);
    return kUsage;
  } catch (const DataError& e) {
    std::fprintf(stderr, "sonvera-service: data folder problem: %s\n", e.what());
    return kDataFolder;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sonvera-service: %s\n", e.what());
    return kFailure;
  }
}

}  // namespace sonvera::cli
