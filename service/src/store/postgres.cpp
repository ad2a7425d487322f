/*
 * Runs the store's SQL, written with ?N parameters, on a libpq connection. prepare() rewrites the
 * parameters, prepares the text on the server under a name of its own and returns a statement
 * sized for its parameters. The statement collects bound values as text, executes on the first
 * step() and then walks a result held whole in memory. It reports the affected row count back to
 * the connection for changes(), and keeps a reference to that connection, so it must not outlive
 * it. Failed libpq calls surface as Error.
 */
#include "store/postgres.hpp"

#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <vector>

namespace sonvera::store::sql {

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string server_message(PGconn* conn, const PGresult* r) {
  const char* text = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
  // A missing result or one with empty text falls back to the connection's message. libpq ends its
  // messages with a newline, trimmed below.
  std::string msg = text && *text ? text : PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg;
}

// Throws unless the result is a success.
Result checked(PGconn* conn, PGresult* raw, std::string_view context) {
  // Owning the result first means it is cleared on the throwing path as well. A null result, which
  // libpq returns when it cannot build one, counts as a fatal error.
  Result r(raw);
  auto st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    throw Error(std::string(context) + ": " + server_message(conn, r.get()));
  }
  return r;
}

// Returns the highest number used, not the number of uses: "a = $1 OR b = $3 OR c = $1" gives 3,
// so each index up to 3 has a slot.
int count_parameters(std::string_view sql) {
  int highest = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] != '$') continue;
    int n = 0;
    auto [end, ec] = std::from_chars(sql.data() + i + 1, sql.data() + sql.size(), n);
    if (ec == std::errc() && n > highest) highest = n;
    // Stops one before the first unread character because the loop's ++i follows. With no digit
    // after '$', i stays where it was.
    i = static_cast<std::size_t>(end - sql.data()) - 1;
  }
  return highest;
}

class PostgresStatement final : public Statement {
 public:
  PostgresStatement(PostgresConnection& c, std::string name, int parameters)
      : c_(c), name_(std::move(name)), values_(static_cast<std::size_t>(parameters)) {}

  void bind_text(int index, std::string_view value) override {
    // Values go as C strings, and the server's text holds no NUL either:
    // refuse rather than store a shortened value.
    if (value.find('\0') != std::string_view::npos) {
      throw Error("bind: text with a NUL character cannot be stored");
    }
    slot(index) = std::string(value);
  }
  void bind_int(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
  void bind_null(int index) override { slot(index).reset(); }

  bool step() override {
    // Only the first step runs the query. With two rows, row_ goes from -1 to 0 and 1, then 2 ends
    // the walk; a command without rows returns false at once, though it has run.
    if (!result_) execute();
    return ++row_ < rows_;
  }

  // Drops the bindings along with the result, so a reused statement needs its values bound again;
  // a slot left unbound is sent as NULL.
  void reset() override {
    result_.reset();
    for (auto& v : values_) v.reset();
    row_ = -1;
    rows_ = 0;
  }

  // libpq gives an empty string for NULL, so only is_null() tells the two apart. Reading needs a
  // current row, that is, a step() that returned true.
  std::string text(int col) const override {
    return std::string(PQgetvalue(result_.get(), row_, col),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row_, col)));
  }
  std::int64_t integer(int col) const override {
    const char* p = PQgetvalue(result_.get(), row_, col);
    // Results arrive as text. NULL or text that does not start with a number leaves v at 0.
    std::int64_t v = 0;
    std::from_chars(p, p + PQgetlength(result_.get(), row_, col), v);
    return v;
  }
  bool is_null(int col) const override { return PQgetisnull(result_.get(), row_, col) != 0; }

 private:
  // Parameter numbers start at 1, the vector at 0: ?1 is values_[0].
  std::optional<std::string>& slot(int index) {
    if (index < 1 || index > static_cast<int>(values_.size()))
      throw Error("bind: no such parameter");
    return values_[static_cast<std::size_t>(index - 1)];
  }

  void execute() {
    // These pointers borrow from values_, which stays untouched until the call returns. A null
    // pointer sends SQL NULL, and the null length and format arrays mean every value is text.
    std::vector<const char*> raw;
    raw.reserve(values_.size());
    for (const auto& v : values_) raw.push_back(v ? v->c_str() : nullptr);
    result_ = checked(c_.handle(),
                      PQexecPrepared(c_.handle(), name_.c_str(), static_cast<int>(raw.size()),
                                     raw.data(), nullptr, nullptr, 0),
                      "query");
    rows_ = PQntuples(result_.get());
    // PQcmdTuples gives an empty string for commands that have no row count, which leaves 0.
    std::int64_t changed = 0;
    const char* tuples = PQcmdTuples(result_.get());
    std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), changed);
    c_.set_changes(changed);
    row_ = -1;
  }

  PostgresConnection& c_;
  std::string name_;
  std::vector<std::optional<std::string>> values_;
  Result result_;
  int row_ = -1;
  int rows_ = 0;
};

}  // namespace

// Turns "a = ?1 AND b = '?2'" into "a = $1 AND b = '?2'". A doubled quote inside a literal flips
// the flag twice and so leaves it right, and a '?' without a digit after it is kept.
std::string dollar_parameters(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  bool quoted = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char ch = sql[i];
    if (ch == '\'') quoted = !quoted;
    bool numbered =
        !quoted && ch == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9';
    out.push_back(numbered ? '$' : ch);
  }
  return out;
}

PostgresConnection::PostgresConnection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // libpq's message names the server, never the password.
    std::string msg = conn_ ? server_message(conn_, nullptr) : "out of memory";
    // libpq hands back a handle even when connecting fails, and the destructor does not run for a
    // constructor that throws, so the handle is freed here, after its message was read.
    PQfinish(conn_);
    conn_ = nullptr;
    throw Error("cannot connect to the database: " + msg);
  }
  if (PQsetClientEncoding(conn_, "UTF8") != 0) {
    std::string msg = server_message(conn_, nullptr);
    PQfinish(conn_);
    conn_ = nullptr;
    throw Error("cannot speak UTF-8 with the database: " + msg);
  }
  // The store's own messages are the ones callers see; the server's notices
  // ("relation already exists, skipping") would only fill the log.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

// PQexec accepts several statements separated by semicolons, which a prepared statement does not.
// The count behind changes() is not updated here.
void PostgresConnection::exec(const std::string& sql) {
  checked(conn_, PQexec(conn_, sql.c_str()), "statement");
}

bool PostgresConnection::usable() const {
  // A connection is reused only when it is idle outside any transaction.
  return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

std::unique_ptr<Statement> PostgresConnection::prepare(std::string_view sql) {
  std::string text = dollar_parameters(sql);
  // The counter only grows, so no name repeats within a connection: s1, s2 and so on.
  std::string name = "s" + std::to_string(++prepared_);
  checked(conn_, PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr), "prepare");
  return std::make_unique<PostgresStatement>(*this, std::move(name), count_parameters(text));
}

}  // namespace sonvera::store::sql
