/*
 * Keeps accounts, sessions, library items with their chapters, notes, surveys and uploads in one
 * SQLite file. The constructor brings the schema up to date first; after that the methods borrow a
 * connection through Lease, prepare their statements on it and give it back on return. User, item,
 * chapter and note rows turn into structs through the read_ helpers, which rely on the order of
 * the matching column lists. Where several writes must stand or fall together a Transaction wraps
 * them, and leaving without commit undoes them. The connection pool is shared between callers and
 * guarded by pool_mutex_.
 */
#include "store/sqlite_store.hpp"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "util/crypto.hpp"

namespace sonvera::store {

// processing_queue and items_in_progress spell out four status strings in their SQL, so a change
// to this set has to be carried over there as well.
bool status::in_progress(const std::string& s) {
  return s == kInitializing || s == kDownloaded || s == kExtracted || s == kIncomplete;
}

namespace {

// Each entry moves the schema one version forward; never edit a shipped one.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE users(
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at_ms INTEGER NOT NULL,
  first_name TEXT,
  last_name TEXT,
  dob TEXT,
  voice TEXT NOT NULL DEFAULT 'WILL',
  audio_note_capture TEXT,
  feed_key TEXT NOT NULL UNIQUE,
  plan_stripe TEXT NOT NULL DEFAULT '',
  plan_revenue_cat TEXT NOT NULL DEFAULT '',
  plan_next_payment TEXT NOT NULL DEFAULT '',
  plan_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE tokens(
  digest TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at_ms INTEGER NOT NULL,
  last_used_ms INTEGER NOT NULL
);
CREATE INDEX tokens_user ON tokens(user_id);
CREATE TABLE items(
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT,
  author TEXT,
  description TEXT,
  tags TEXT NOT NULL DEFAULT '[]',
  status TEXT NOT NULL,
  error_reason TEXT NOT NULL DEFAULT '',
  created_at_ms INTEGER NOT NULL,
  updated_at_ms INTEGER NOT NULL,
  source_url TEXT NOT NULL,
  upload_key TEXT NOT NULL DEFAULT '',
  document_type TEXT,
  voice TEXT NOT NULL,
  language TEXT,
  word_count INTEGER,
  num_pages INTEGER NOT NULL DEFAULT 0,
  pdf_title TEXT NOT NULL DEFAULT '',
  media_key TEXT NOT NULL UNIQUE,
  listed INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX items_user ON items(user_id, created_at_ms);
CREATE INDEX items_status ON items(status);
CREATE TABLE chapters(
  item_id TEXT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  chapter_id TEXT NOT NULL,
  parent_id TEXT NOT NULL,
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  level INTEGER NOT NULL,
  word_count INTEGER NOT NULL,
  estimated_audio_ms INTEGER NOT NULL,
  preview_status TEXT NOT NULL,
  full_status TEXT NOT NULL,
  preview_duration_ms INTEGER NOT NULL DEFAULT 0,
  full_duration_ms INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(item_id, chapter_id)
);
CREATE TABLE notes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  audio_conversion_id TEXT NOT NULL,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at_ms INTEGER NOT NULL,
  updated_at_ms INTEGER NOT NULL,
  deleted_at_ms INTEGER,
  chapter_id TEXT,
  chapter_audio_offset_ms INTEGER
);
CREATE INDEX notes_user ON notes(user_id, seq);
CREATE TABLE surveys(
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  data TEXT NOT NULL,
  created_at_ms INTEGER NOT NULL
);
CREATE TABLE uploads(
  key TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at_ms INTEGER NOT NULL
);
)sql",
    // A per-user counter bumped by every change to the user's library, so
    // readers can cache the serialised list. Triggers also catch writes made
    // by other processes on the same file.
    R"sql(
ALTER TABLE users ADD COLUMN library_rev INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER items_insert_rev AFTER INSERT ON items BEGIN
  UPDATE users SET library_rev = library_rev + 1 WHERE id = NEW.user_id;
END;
CREATE TRIGGER items_update_rev AFTER UPDATE ON items BEGIN
  UPDATE users SET library_rev = library_rev + 1 WHERE id = NEW.user_id;
END;
CREATE TRIGGER items_delete_rev AFTER DELETE ON items BEGIN
  UPDATE users SET library_rev = library_rev + 1 WHERE id = OLD.user_id;
END;
CREATE TRIGGER chapters_insert_rev AFTER INSERT ON chapters BEGIN
  UPDATE users SET library_rev = library_rev + 1
  WHERE id = (SELECT user_id FROM items WHERE id = NEW.item_id);
END;
CREATE TRIGGER chapters_update_rev AFTER UPDATE ON chapters BEGIN
  UPDATE users SET library_rev = library_rev + 1
  WHERE id = (SELECT user_id FROM items WHERE id = NEW.item_id);
END;
CREATE TRIGGER chapters_delete_rev AFTER DELETE ON chapters BEGIN
  UPDATE users SET library_rev = library_rev + 1
  WHERE id = (SELECT user_id FROM items WHERE id = OLD.item_id);
END;
)sql",
};

// read_user picks columns by position, so a new column goes at the end of this list and gets the
// next index there. library_rev is left out on purpose of User; library_revision reads it alone.
constexpr const char* kUserColumns =
    "id, email, password_hash, created_at_ms, first_name, last_name, dob, voice, "
    "audio_note_capture, feed_key, plan_stripe, plan_revenue_cat, plan_next_payment, plan_active";

// The statement must be standing on a row selected with kUserColumns. Nullable columns go through
// opt_text, which keeps NULL apart from an empty string.
User read_user(const sql::Stmt& s) {
  User u;
  u.id = s.text(0);
  u.email = s.text(1);
  u.password_hash = s.text(2);
  u.created_at_ms = s.integer(3);
  u.first_name = s.opt_text(4);
  u.last_name = s.opt_text(5);
  u.dob = s.opt_text(6);
  u.voice = s.text(7);
  u.audio_note_capture = s.opt_text(8);
  u.feed_key = s.text(9);
  u.plan.stripe_json = s.text(10);
  u.plan.revenue_cat_json = s.text(11);
  u.plan.next_payment_date = s.text(12);
  u.plan.active = s.integer(13) != 0;
  return u;
}

// `column` is always one of the constants below, never outside input.
std::optional<User> user_where(sql::Db& db, const char* column, const std::string& value) {
  sql::Stmt s(db, std::string("SELECT ") + kUserColumns + " FROM users WHERE " + column + " = ?1");
  s.bind(1, value);
  // One step is enough, because id, email and feed_key are each unique in the table.
  if (!s.step()) return std::nullopt;
  return read_user(s);
}

// Serves both the SELECTs read by read_item and the INSERT in create_item, so a change here also
// touches the indexes in the one and the placeholders and bound values in the other. The attempts
// column is not listed; start_attempt and reset_attempts handle it.
constexpr const char* kItemColumns =
    "id, user_id, title, author, description, tags, status, error_reason, created_at_ms, "
    "updated_at_ms, source_url, upload_key, document_type, voice, language, word_count, "
    "num_pages, pdf_title, media_key, listed";

// Produces the text held in items.tags, for example [{"color":"red","label":"Work"}]. No tags give
// [], which is also the column default.
std::string tags_to_json(const std::vector<Tag>& tags) {
  nlohmann::json arr = nlohmann::json::array();
  for (const auto& t : tags) arr.push_back({{"label", t.label}, {"color", t.color}});
  return arr.dump();
}

std::vector<Tag> tags_from_json(const std::string& text) {
  std::vector<Tag> tags;
  // With exceptions turned off, malformed text parses to a discarded value. That is not an array,
  // so the item loads with no tags instead of failing the whole read.
  auto arr = nlohmann::json::parse(text, nullptr, false);
  if (!arr.is_array()) return tags;
  for (const auto& t : arr) {
    // A missing label or color key becomes an empty string.
    tags.push_back({t.value("label", std::string()), t.value("color", std::string())});
  }
  return tags;
}

// Fills the item from its own row only. The chapters stay empty until load_chapters or
// load_chapters_for_user adds them.
Item read_item(const sql::Stmt& s) {
  Item it;
  it.id = s.text(0);
  it.user_id = s.text(1);
  it.title = s.opt_text(2);
  it.author = s.opt_text(3);
  it.description = s.opt_text(4);
  it.tags = tags_from_json(s.text(5));
  it.status = s.text(6);
  it.error_reason = s.text(7);
  it.created_at_ms = s.integer(8);
  it.updated_at_ms = s.integer(9);
  it.source_url = s.text(10);
  it.upload_key = s.text(11);
  it.document_type = s.opt_text(12);
  it.voice = s.text(13);
  it.language = s.opt_text(14);
  it.word_count = s.opt_integer(15);
  it.num_pages = static_cast<int>(s.integer(16));
  it.pdf_title = s.text(17);
  it.media_key = s.text(18);
  it.listed = s.integer(19) != 0;
  return it;
}

// load_chapters_for_user repeats this list with a table prefix, and set_item_extraction inserts
// with it, so the order has to agree in all three places.
constexpr const char* kChapterColumns =
    "item_id, chapter_id, parent_id, position, title, level, word_count, estimated_audio_ms, "
    "preview_status, full_status, preview_duration_ms, full_duration_ms";

// Starts at column 1, because Chapter is not given the item_id in column 0; load_chapters_for_user
// uses that column to find the owning item.
Chapter read_chapter(const sql::Stmt& s) {
  Chapter c;
  c.chapter_id = s.text(1);
  c.parent_id = s.text(2);
  c.position = static_cast<int>(s.integer(3));
  c.title = s.text(4);
  c.level = static_cast<int>(s.integer(5));
  c.word_count = s.integer(6);
  c.estimated_audio_ms = s.integer(7);
  c.preview_status = s.text(8);
  c.full_status = s.text(9);
  c.preview_duration_ms = s.integer(10);
  c.full_duration_ms = s.integer(11);
  return c;
}

void load_chapters(sql::Db& db, Item& item) {
  sql::Stmt s(db, std::string("SELECT ") + kChapterColumns +
                      " FROM chapters WHERE item_id = ?1 ORDER BY position");
  s.bind(1, item.id);
  while (s.step()) item.chapters.push_back(read_chapter(s));
}

// Loads the chapters of many items of one user with one query.
void load_chapters_for_user(sql::Db& db, const std::string& user_id, std::vector<Item>& items) {
  if (items.empty()) return;
  std::map<std::string, Item*> by_id;
  // The map points into the vector itself, so items must not grow or be reordered until the loop
  // below is done.
  for (auto& it : items) by_id[it.id] = &it;
  sql::Stmt s(db, std::string("SELECT c.item_id, c.chapter_id, c.parent_id, c.position, c.title, "
                              "c.level, c.word_count, c.estimated_audio_ms, c.preview_status, "
                              "c.full_status, c.preview_duration_ms, c.full_duration_ms "
                              "FROM chapters c JOIN items i ON i.id = c.item_id "
                              "WHERE i.user_id = ?1 ORDER BY c.item_id, c.position"));
  s.bind(1, user_id);
  while (s.step()) {
    auto found = by_id.find(s.text(0));
    // The query covers the whole library of the user, while items may hold just the listed part.
    // Chapters of items that were not asked for are skipped here.
    if (found != by_id.end()) found->second->chapters.push_back(read_chapter(s));
  }
}

// The trailing seq is not copied into Note. Callers outside page by note id, and list_notes looks
// up the seq behind that id.
constexpr const char* kNoteColumns =
    "id, user_id, audio_conversion_id, title, body, created_at_ms, updated_at_ms, deleted_at_ms, "
    "chapter_id, chapter_audio_offset_ms, seq";

// Expects a row selected with kNoteColumns. An unset deleted_at_ms marks a note that has not been
// deleted.
Note read_note(const sql::Stmt& s) {
  Note n;
  n.id = s.text(0);
  n.user_id = s.text(1);
  n.audio_conversion_id = s.text(2);
  n.title = s.text(3);
  n.body = s.text(4);
  n.created_at_ms = s.integer(5);
  n.updated_at_ms = s.integer(6);
  n.deleted_at_ms = s.opt_integer(7);
  n.chapter_id = s.opt_text(8);
  n.chapter_audio_offset_ms = s.opt_integer(9);
  return n;
}

}  // namespace

// Returns a pooled connection when it goes out of scope.
class SqliteStore::Lease {
 public:
  // Declare the lease before any Transaction or Stmt that uses it. Locals are destroyed in reverse
  // order, so statements are finalised and an open transaction is rolled back before the
  // connection returns to the pool, where another caller may pick it up.
  explicit Lease(SqliteStore& store) : store_(store), db_(store.acquire()) {}
  ~Lease() { store_.release(std::move(db_)); }
  sql::Db& operator*() { return *db_; }
  sql::Db* operator->() { return db_.get(); }

 private:
  SqliteStore& store_;
  std::unique_ptr<sql::Db> db_;
};

// Migration runs on the first connection before the pool holds anything, so connections leased
// later find the finished schema. That first connection then becomes the first pooled one.
SqliteStore::SqliteStore(const std::filesystem::path& file) : file_(file) {
  util::crypto_init();
  auto db = std::make_unique<sql::Db>(file_);
  migrate(*db);
  release(std::move(db));
}

SqliteStore::~SqliteStore() = default;

// Never waits for a connection to come free: when the pool is empty a new one is opened. A nested
// lease therefore cannot deadlock on the pool, but the number of open connections follows the
// number of simultaneous leases.
std::unique_ptr<sql::Db> SqliteStore::acquire() {
  {
    std::lock_guard lock(pool_mutex_);
    if (!pool_.empty()) {
      auto db = std::move(pool_.back());
      pool_.pop_back();
      return db;
    }
  }
  // Opening happens outside the lock, so a slow open does not hold up callers that can use a
  // pooled connection.
  return std::make_unique<sql::Db>(file_);
}

void SqliteStore::release(std::unique_ptr<sql::Db> db) {
  if (!db) return;
  std::lock_guard lock(pool_mutex_);
  // The limit is on idle connections, not on open ones. If 40 leases end together, 32 connections
  // are kept and the other 8 are closed when their unique_ptr is destroyed.
  if (pool_.size() < 32) pool_.push_back(std::move(db));
}

// Runs the version check and every pending step in one write transaction. A second process
// starting at the same moment waits for the lock and then reads the new version, and a step that
// fails leaves both schema and version as they were.
void SqliteStore::migrate(sql::Db& db) {
  sql::Transaction tx(db);
  int version = 0;
  {
    // The inner scope finalises this statement before the schema is changed.
    sql::Stmt s(db, "PRAGMA user_version");
    if (s.step()) version = static_cast<int>(s.integer(0));
  }
  // The version equals the number of migrations applied. With two entries the target is 2: a new
  // file reads 0 and runs both, a file at version 1 runs only kMigrations[1].
  const int target = static_cast<int>(std::size(kMigrations));
  // Steps go forward only, so a file with a higher version than this code knows is refused before
  // anything is written.
  if (version > target) {
    throw StoreError("the database was written by a newer version of this service");
  }
  for (int v = version; v < target; ++v) db.exec(kMigrations[v]);
  if (version != target) {
    // PRAGMA takes no bound parameters; the value is our own constant.
    db.exec(("PRAGMA user_version = " + std::to_string(target)).c_str());
  }
  tx.commit();
}

int SqliteStore::schema_version() {
  Lease db(*this);
  sql::Stmt s(*db, "PRAGMA user_version");
  // Reads the number that migrate stored, which is the count of applied migrations.
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// ------------------------------------------------------------------ accounts

User SqliteStore::create_user(const std::string& email, const std::string& password_hash) {
  Lease db(*this);
  User u;
  u.id = util::random_hex(12);
  u.email = email;
  u.password_hash = password_hash;
  // Not the stored value: the INSERT takes the time from SQLite in whole seconds times 1000, and
  // the row read back at the end carries it.
  u.created_at_ms = 0;
  u.feed_key = util::random_hex(16);
  sql::Stmt s(*db,
              "INSERT INTO users(id, email, password_hash, created_at_ms, feed_key) "
              "VALUES(?1, ?2, ?3, strftime('%s','now') * 1000, ?4) ON CONFLICT(email) DO NOTHING");
  s.bind_all(u.id, u.email, u.password_hash, u.feed_key);
  s.run();
  // ON CONFLICT skips the insert without an error, so zero changed rows is the sign of a taken
  // address. The email column compares with NOCASE, so Ann@x and ann@x conflict. A clash on id or
  // feed_key is not covered by the clause and surfaces as sql::Error.
  if (db->changes() == 0) throw Conflict("an account with this e-mail address exists");
  // The insert has already committed by itself, so the second connection that find_user leases can
  // see it. Reading back also fills in column defaults such as voice and plan_active.
  return *find_user(u.id);
}

std::optional<User> SqliteStore::find_user_by_email(const std::string& email) {
  Lease db(*this);
  // The column collation makes this match ignore the case of ASCII letters.
  return user_where(*db, "email", email);
}

std::optional<User> SqliteStore::find_user(const std::string& user_id) {
  Lease db(*this);
  return user_where(*db, "id", user_id);
}

std::optional<User> SqliteStore::find_user_by_feed_key(const std::string& feed_key) {
  Lease db(*this);
  return user_where(*db, "feed_key", feed_key);
}

std::vector<User> SqliteStore::list_users() {
  Lease db(*this);
  sql::Stmt s(*db, std::string("SELECT ") + kUserColumns + " FROM users ORDER BY email");
  std::vector<User> out;
  while (s.step()) out.push_back(read_user(s));
  return out;
}

// The new hash and the removal of the tokens commit together, so a failure cannot leave the new
// password in force with old sessions still open.
void SqliteStore::set_password(const std::string& user_id, const std::string& password_hash) {
  Lease db(*this);
  sql::Transaction tx(*db);
  sql::Stmt s(*db, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
  s.bind_all(user_id, password_hash);
  s.run();
  // Has to be checked before the next statement runs, since changes() reports on the latest write
  // only. The throw rolls the transaction back.
  if (db->changes() == 0) throw NotFound("no such user");
  // A new password ends every session.
  sql::Stmt t(*db, "DELETE FROM tokens WHERE user_id = ?1");
  t.bind(1, user_id);
  t.run();
  tx.commit();
}

// Each field has two levels of optional. An empty outer one leaves the column alone, while an
// outer one holding an empty inner one writes NULL, which is how a caller clears a name.
User SqliteStore::update_profile(const std::string& user_id, const ProfileUpdate& update) {
  {
    // The block commits and returns the connection before find_user leases one. A read on another
    // connection before the commit would still see the old row.
    Lease db(*this);
    sql::Transaction tx(*db);
    auto set = [&](const char* sql_text, const std::optional<std::optional<std::string>>& v) {
      if (!v) return;
      sql::Stmt s(*db, sql_text);
      s.bind(1, user_id);
      s.bind(2, *v);
      s.run();
    };
    set("UPDATE users SET first_name = ?2 WHERE id = ?1", update.first_name);
    set("UPDATE users SET last_name = ?2 WHERE id = ?1", update.last_name);
    set("UPDATE users SET dob = ?2 WHERE id = ?1", update.dob);
    tx.commit();
  }
  auto u = find_user(user_id);
  // For an unknown id the updates above match no row and raise nothing, so this lookup is what
  // detects it.
  if (!u) throw NotFound("no such user");
  return *u;
}

// Works like update_profile: absent fields keep their columns, present ones are written in one
// transaction, and the fresh row is read after the commit.
User SqliteStore::update_preferences(const std::string& user_id, const PreferencesUpdate& update) {
  {
    Lease db(*this);
    sql::Transaction tx(*db);
    if (update.voice) {
      sql::Stmt s(*db, "UPDATE users SET voice = ?2 WHERE id = ?1");
      s.bind_all(user_id, *update.voice);
      s.run();
    }
    if (update.audio_note_capture) {
      sql::Stmt s(*db, "UPDATE users SET audio_note_capture = ?2 WHERE id = ?1");
      s.bind_all(user_id, *update.audio_note_capture);
      s.run();
    }
    tx.commit();
  }
  auto u = find_user(user_id);
  if (!u) throw NotFound("no such user");
  return *u;
}

// Replaces all four plan columns at once, so the caller passes a complete Plan and not only the
// changed parts.
void SqliteStore::set_plan(const std::string& user_id, const Plan& plan) {
  Lease db(*this);
  sql::Stmt s(*db,
              "UPDATE users SET plan_stripe = ?2, plan_revenue_cat = ?3, plan_next_payment = ?4, "
              "plan_active = ?5 WHERE id = ?1");
  s.bind_all(user_id, plan.stripe_json, plan.revenue_cat_json, plan.next_payment_date, plan.active);
  s.run();
  // SQLite counts matched rows even when the new values equal the old ones, so zero means that the
  // user is missing.
  if (db->changes() == 0) throw NotFound("no such user");
}

// Removes the user's rows and returns the ids and keys that were attached to them, for cleanup of
// whatever the caller keeps under those names.
Store::DeletedUser SqliteStore::delete_user(const std::string& user_id) {
  Lease db(*this);
  sql::Transaction tx(*db);
  DeletedUser out;
  {
    // Both lists must be gathered before the DELETE, because the cascade removes the rows they
    // come from. The write lock taken by the transaction keeps other connections from adding an
    // item or upload in between.
    sql::Stmt s(*db, "SELECT id FROM items WHERE user_id = ?1");
    s.bind(1, user_id);
    while (s.step()) out.item_ids.push_back(s.text(0));
  }
  {
    sql::Stmt s(*db, "SELECT key FROM uploads WHERE user_id = ?1");
    s.bind(1, user_id);
    while (s.step()) out.upload_keys.push_back(s.text(0));
  }
  // Foreign keys cascade to tokens, items, chapters, notes, surveys, uploads.
  sql::Stmt s(*db, "DELETE FROM users WHERE id = ?1");
  s.bind(1, user_id);
  s.run();
  // Rows removed by the cascade are not part of this count, which is 1 or 0 for the user row
  // itself.
  if (db->changes() == 0) throw NotFound("no such user");
  tx.commit();
  return out;
}

// ------------------------------------------------------------------ sessions

void SqliteStore::add_token(const std::string& user_id, const std::string& token_digest,
                            std::int64_t now_ms) {
  Lease db(*this);
  // ?3 fills both time columns, so a new token counts as used at the moment it was created. An
  // unknown user_id breaks the foreign key and throws.
  sql::Stmt s(*db,
              "INSERT INTO tokens(digest, user_id, created_at_ms, last_used_ms) "
              "VALUES(?1, ?2, ?3, ?3)");
  s.bind_all(token_digest, user_id, now_ms);
  s.run();
}

// Looks up the digest, drops the token if it has been idle too long, refreshes its time stamp when
// that is due, and returns the owner.
std::optional<User> SqliteStore::user_for_token(const std::string& token_digest,
                                                std::int64_t now_ms, std::int64_t max_idle_ms) {
  Lease db(*this);
  std::string user_id;
  std::int64_t last_used = 0;
  {
    // The values are copied out and the statement is finalised before the writes below. A read
    // still open on this connection could make them fail if another connection had written
    // meanwhile.
    sql::Stmt s(*db, "SELECT user_id, last_used_ms FROM tokens WHERE digest = ?1");
    s.bind(1, token_digest);
    if (!s.step()) return std::nullopt;
    user_id = s.text(0);
    last_used = s.integer(1);
  }
  // An idle time of exactly max_idle_ms still passes; one millisecond more deletes the token.
  if (now_ms - last_used > max_idle_ms) {
    sql::Stmt d(*db, "DELETE FROM tokens WHERE digest = ?1");
    d.bind(1, token_digest);
    d.run();
    return std::nullopt;
  }
  // Refresh at most hourly, so reads stay reads.
  if (now_ms - last_used > 3600 * 1000) {
    // A use 40 minutes after the stamp writes nothing, one after 61 minutes moves it. The stamp
    // can thus lag the last use by up to an hour, and a token may expire that much earlier than
    // max_idle_ms after its last use. With max_idle_ms of an hour or less this branch is not
    // reached.
    sql::Stmt u(*db, "UPDATE tokens SET last_used_ms = ?2 WHERE digest = ?1");
    u.bind_all(token_digest, now_ms);
    u.run();
  }
  return user_where(*db, "id", user_id);
}

// ------------------------------------------------------------------- library

void SqliteStore::create_item(const Item& it) {
  Lease db(*this);
  // The 20 placeholders follow kItemColumns one for one. Since attempts is not among them, a new
  // item starts at the default of 0.
  sql::Stmt s(*db, std::string("INSERT INTO items(") + kItemColumns +
                       ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                       "?15, ?16, ?17, ?18, ?19, ?20)");
  // The chapters of the passed item are not stored here; set_item_extraction writes them.
  s.bind_all(it.id, it.user_id, it.title, it.author, it.description, tags_to_json(it.tags),
             it.status, it.error_reason, it.created_at_ms, it.updated_at_ms, it.source_url,
             it.upload_key, it.document_type, it.voice, it.language, it.word_count, it.num_pages,
             it.pdf_title, it.media_key, it.listed);
  s.run();
}

std::optional<Item> SqliteStore::get_item(const std::string& user_id, const std::string& item_id) {
  Lease db(*this);
  sql::Stmt s(*db,
              std::string("SELECT ") + kItemColumns + " FROM items WHERE id = ?1 AND user_id = ?2");
  // The owner is part of the condition, so an item of another user looks the same as one that does
  // not exist.
  s.bind_all(item_id, user_id);
  if (!s.step()) return std::nullopt;
  Item it = read_item(s);
  // The statement above is still on its row, which keeps the read snapshot open, so the chapters
  // come from the same state of the database as the item.
  load_chapters(*db, it);
  return it;
}

// Matches on the id alone. The user_id in the result tells whose item it is, and a caller serving
// one user has to compare it.
std::optional<Item> SqliteStore::get_item_any_user(const std::string& item_id) {
  Lease db(*this);
  sql::Stmt s(*db, std::string("SELECT ") + kItemColumns + " FROM items WHERE id = ?1");
  s.bind(1, item_id);
  if (!s.step()) return std::nullopt;
  Item it = read_item(s);
  load_chapters(*db, it);
  return it;
}

std::optional<Item> SqliteStore::find_item_by_media_key(const std::string& media_key) {
  Lease db(*this);
  // media_key is unique, so at most one item can match, whoever owns it.
  sql::Stmt s(*db, std::string("SELECT ") + kItemColumns + " FROM items WHERE media_key = ?1");
  s.bind(1, media_key);
  if (!s.step()) return std::nullopt;
  Item it = read_item(s);
  load_chapters(*db, it);
  return it;
}

// Compare revisions for equality only, since one call can raise the counter several times: storing
// an extraction with 3 chapters on an item that had none adds 1 for the item and 3 for the
// chapters. Read the revision before list_items; a change in between then makes a cached list look
// outdated instead of current.
std::int64_t SqliteStore::library_revision(const std::string& user_id) {
  Lease db(*this);
  sql::Stmt s(*db, "SELECT library_rev FROM users WHERE id = ?1");
  s.bind(1, user_id);
  // The counter starts at 0 and only rises, so -1 cannot be mistaken for a real revision and
  // stands for an unknown user.
  return s.step() ? s.integer(0) : -1;
}

std::vector<Item> SqliteStore::list_items(const std::string& user_id) {
  Lease db(*this);
  std::vector<Item> items;
  {
    // Only listed items appear, newest first; the id settles the order of items created in the
    // same millisecond.
    sql::Stmt s(*db, std::string("SELECT ") + kItemColumns +
                         " FROM items WHERE user_id = ?1 AND listed = 1 "
                         "ORDER BY created_at_ms DESC, id");
    s.bind(1, user_id);
    while (s.step()) items.push_back(read_item(s));
  }
  // Fetches the chapters in one query, however many items there are.
  load_chapters_for_user(*db, user_id, items);
  return items;
}

// Returns unfinished items whether or not they are listed, oldest first and without their
// chapters. Failed ones are included from errors_since_ms on: with 1000, an error stamped 1000 is
// in and one stamped 999 is out. The stamp is updated_at_ms, which update_item also moves, so
// renaming an old failed item can bring it back.
std::vector<Item> SqliteStore::processing_queue(const std::string& user_id,
                                                std::int64_t errors_since_ms) {
  Lease db(*this);
  std::vector<Item> items;
  sql::Stmt s(*db, std::string("SELECT ") + kItemColumns +
                       " FROM items WHERE user_id = ?1 AND (status IN ('initializing', "
                       "'downloadedPDF', 'completedExtraction', 'incomplete') OR "
                       "(status = 'Error' AND updated_at_ms >= ?2)) "
                       "ORDER BY created_at_ms, id");
  s.bind_all(user_id, errors_since_ms);
  while (s.step()) items.push_back(read_item(s));
  return items;
}

std::optional<Item> SqliteStore::update_item(const std::string& user_id, const std::string& item_id,
                                             const std::optional<std::string>& title,
                                             const std::optional<std::vector<Tag>>& tags,
                                             std::int64_t now_ms) {
  {
    Lease db(*this);
    sql::Transaction tx(*db);
    // This first update does two jobs: it sets the time stamp and proves that the item belongs to
    // the user. The updates below can then go by id alone.
    sql::Stmt s(*db, "UPDATE items SET updated_at_ms = ?3 WHERE id = ?1 AND user_id = ?2");
    s.bind_all(item_id, user_id, now_ms);
    s.run();
    // Leaving here rolls the transaction back, with nothing changed.
    if (db->changes() == 0) return std::nullopt;
    if (title) {
      sql::Stmt t(*db, "UPDATE items SET title = ?2 WHERE id = ?1");
      t.bind_all(item_id, *title);
      t.run();
    }
    if (tags) {
      sql::Stmt t(*db, "UPDATE items SET tags = ?2 WHERE id = ?1");
      // The new list replaces the old one as a whole; an empty vector removes all tags, while an
      // absent one keeps them.
      t.bind_all(item_id, tags_to_json(*tags));
      t.run();
    }
    tx.commit();
  }
  // Runs after the block has committed and given back its connection, so the result shows the new
  // values.
  return get_item(user_id, item_id);
}

std::optional<Item> SqliteStore::delete_item(const std::string& user_id,
                                             const std::string& item_id) {
  // The item is read in full first, because its chapters vanish with the row and the caller gets
  // the deleted item back.
  auto it = get_item(user_id, item_id);
  if (!it) return std::nullopt;
  Lease db(*this);
  sql::Transaction tx(*db);
  sql::Stmt s(*db, "DELETE FROM items WHERE id = ?1 AND user_id = ?2");
  s.bind_all(item_id, user_id);
  s.run();
  // The item may have been deleted between the read and this transaction; only the call that
  // removed the row returns it.
  if (db->changes() == 0) return std::nullopt;
  // An empty key means that no upload belongs to the item. Chapters go by cascade, whereas uploads
  // and notes have no foreign key to items: the upload row is deleted here and the notes stay.
  if (!it->upload_key.empty()) {
    sql::Stmt u(*db, "DELETE FROM uploads WHERE key = ?1 AND user_id = ?2");
    u.bind_all(it->upload_key, user_id);
    u.run();
  }
  tx.commit();
  return it;
}

// ---------------------------------------------------------------------- jobs

std::vector<std::string> SqliteStore::items_in_progress() {
  // Covers the items of all users, oldest first, using the same four statuses as processing_queue.
  Lease db(*this);
  sql::Stmt s(*db,
              "SELECT id FROM items WHERE status IN ('initializing', 'downloadedPDF', "
              "'completedExtraction', 'incomplete') ORDER BY created_at_ms, id");
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

int SqliteStore::start_attempt(const std::string& item_id) {
  Lease db(*this);
  // Adding and reading in a single statement gives two simultaneous callers different numbers. The
  // first attempt returns 1.
  sql::Stmt s(*db, "UPDATE items SET attempts = attempts + 1 WHERE id = ?1 RETURNING attempts");
  s.bind(1, item_id);
  // No row means that the item is gone, and 0 cannot be a real attempt number.
  if (!s.step()) return 0;
  return static_cast<int>(s.integer(0));
}

void SqliteStore::reset_attempts(const std::string& item_id) {
  Lease db(*this);
  // An unknown id matches nothing and is not reported.
  sql::Stmt s(*db, "UPDATE items SET attempts = 0 WHERE id = ?1");
  s.bind(1, item_id);
  s.run();
}

void SqliteStore::set_item_status(const std::string& item_id, const std::string& st,
                                  const std::string& error_reason, std::int64_t now_ms) {
  Lease db(*this);
  // error_reason is overwritten on each call, so passing an empty string clears the reason of an
  // earlier failure. A deleted item is passed over silently.
  sql::Stmt s(*db,
              "UPDATE items SET status = ?2, error_reason = ?3, updated_at_ms = ?4 WHERE id = ?1");
  s.bind_all(item_id, st, error_reason, now_ms);
  s.run();
}

// Stores the result of an extraction as one unit: readers see either the old details and chapters
// or the new ones, not a mixture.
void SqliteStore::set_item_extraction(const std::string& item_id, const Item& ex,
                                      std::int64_t now_ms) {
  Lease db(*this);
  sql::Transaction tx(*db);
  // COALESCE keeps a title or author that is already there and takes the extracted one only when
  // the column is NULL. The other columns listed are replaced each time, even by NULL.
  sql::Stmt s(*db,
              "UPDATE items SET title = COALESCE(title, ?2), author = COALESCE(author, ?3), "
              "document_type = ?4, language = ?5, word_count = ?6, num_pages = ?7, "
              "pdf_title = ?8, updated_at_ms = ?9 WHERE id = ?1");
  s.bind_all(item_id, ex.title, ex.author, ex.document_type, ex.language, ex.word_count,
             ex.num_pages, ex.pdf_title, now_ms);
  s.run();
  // Going on would make a chapter insert fail on its foreign key to items.
  if (db->changes() == 0) return;  // deleted meanwhile
  // Old chapters are cleared first, so a repeated extraction does not collide on (item_id,
  // chapter_id). Their audio status and durations go too and are replaced by those in ex.
  sql::Stmt d(*db, "DELETE FROM chapters WHERE item_id = ?1");
  d.bind(1, item_id);
  d.run();
  sql::Stmt ins(*db, std::string("INSERT INTO chapters(") + kChapterColumns +
                         ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  for (const auto& c : ex.chapters) {
    ins.bind_all(item_id, c.chapter_id, c.parent_id, c.position, c.title, c.level, c.word_count,
                 c.estimated_audio_ms, c.preview_status, c.full_status, c.preview_duration_ms,
                 c.full_duration_ms);
    ins.run();
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the next round
    // depends on this call.
    ins.reset();
  }
  tx.commit();
}

void SqliteStore::set_chapter_audio(const std::string& item_id, const std::string& chapter_id,
                                    bool full, const std::string& audio_st,
                                    std::int64_t duration_ms, std::int64_t now_ms) {
  Lease db(*this);
  sql::Transaction tx(*db);
  // Both variants number their parameters alike, so one bind_all serves the preview and the full
  // audio. The other pair of columns is left as it was.
  sql::Stmt s(*db, full ? "UPDATE chapters SET full_status = ?3, full_duration_ms = ?4 "
                          "WHERE item_id = ?1 AND chapter_id = ?2"
                        : "UPDATE chapters SET preview_status = ?3, preview_duration_ms = ?4 "
                          "WHERE item_id = ?1 AND chapter_id = ?2");
  s.bind_all(item_id, chapter_id, audio_st, duration_ms);
  s.run();
  // Stamps the item as changed in the same transaction as its chapter.
  sql::Stmt t(*db, "UPDATE items SET updated_at_ms = ?2 WHERE id = ?1");
  t.bind_all(item_id, now_ms);
  t.run();
  tx.commit();
}

void SqliteStore::set_item_listed(const std::string& item_id, bool listed, std::int64_t now_ms) {
  Lease db(*this);
  // Decides whether list_items shows the item; get_item and processing_queue do not look at this
  // flag.
  sql::Stmt s(*db, "UPDATE items SET listed = ?2, updated_at_ms = ?3 WHERE id = ?1");
  s.bind_all(item_id, listed, now_ms);
  s.run();
}

// --------------------------------------------------------------------- notes

NotesPage SqliteStore::list_notes(const std::string& user_id, const NoteQuery& q) {
  Lease db(*this);
  // Without a cursor every seq lies below this bound, so the same query also serves the first
  // page.
  std::int64_t before_seq = INT64_MAX;
  if (q.cursor_id) {
    // The cursor is the id of the last note on the previous page. Deleted notes keep their row, so
    // a cursor stays usable after its note is deleted, but it must belong to the same user.
    sql::Stmt c(*db, "SELECT seq FROM notes WHERE id = ?1 AND user_id = ?2");
    c.bind_all(*q.cursor_id, user_id);
    if (!c.step()) throw NotFound("unknown cursor");
    before_seq = c.integer(0);
  }
  // Newest first; one extra row tells whether another page exists.
  sql::Stmt s(*db, std::string("SELECT ") + kNoteColumns +
                       " FROM notes WHERE user_id = ?1 AND seq < ?2 "
                       "AND (?3 IS NULL OR audio_conversion_id = ?3) "
                       "AND (?4 = 1 OR deleted_at_ms IS NULL) "
                       "ORDER BY seq DESC LIMIT ?5");
  // An absent conversion id is bound as NULL, which switches that filter off. The limit is widened
  // to 64 bits before 1 is added, so the sum cannot overflow an int.
  s.bind_all(user_id, before_seq, q.audio_conversion_id, q.include_deleted,
             static_cast<std::int64_t>(q.limit) + 1);
  NotesPage page;
  while (s.step()) page.notes.push_back(read_note(s));
  // With a limit of 20 up to 21 rows arrive. If there are 21, the last is dropped and the 20th
  // becomes the cursor, so the next page begins with the dropped note. With exactly 20 no cursor
  // is set.
  if (static_cast<int>(page.notes.size()) > q.limit) {
    page.notes.resize(static_cast<std::size_t>(q.limit));
    page.next_cursor = page.notes.back().id;
  }
  return page;
}

std::vector<Note> SqliteStore::upsert_notes(const std::string& user_id, std::vector<Note> notes,
                                            std::int64_t now_ms) {
  Lease db(*this);
  // The batch is all or nothing: an unknown id in the third note also undoes the first two.
  sql::Transaction tx(*db);
  std::vector<std::string> ids;
  for (auto& n : notes) {
    // An empty id marks a new note; any other id must name an existing note of this user.
    if (n.id.empty()) {
      n.id = util::random_hex(12);
      sql::Stmt s(*db,
                  "INSERT INTO notes(id, user_id, audio_conversion_id, title, body, "
                  "created_at_ms, updated_at_ms, chapter_id, chapter_audio_offset_ms) "
                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)");
      s.bind_all(n.id, user_id, n.audio_conversion_id, n.title, n.body, now_ms, n.chapter_id,
                 n.chapter_audio_offset_ms);
      s.run();
    } else {
      // deleted_at_ms is not touched, so editing a deleted note does not bring it back.
      sql::Stmt s(*db,
                  "UPDATE notes SET audio_conversion_id = ?3, title = ?4, body = ?5, "
                  "updated_at_ms = ?6, chapter_id = ?7, chapter_audio_offset_ms = ?8 "
                  "WHERE id = ?1 AND user_id = ?2");
      s.bind_all(n.id, user_id, n.audio_conversion_id, n.title, n.body, now_ms, n.chapter_id,
                 n.chapter_audio_offset_ms);
      s.run();
      if (db->changes() == 0) throw NotFound("no such note");
    }
    ids.push_back(n.id);
  }
  std::vector<Note> saved;
  // Reads on the same connection and before the commit, where the batch's own writes are already
  // visible and no other writer can interfere. The result keeps the order of the input, and an id
  // given twice appears twice with its final content.
  sql::Stmt s(*db, std::string("SELECT ") + kNoteColumns + " FROM notes WHERE id = ?1");
  for (const auto& id : ids) {
    s.bind(1, id);
    if (s.step()) saved.push_back(read_note(s));
    // Needed before the next bind, as the statement is still standing on its row.
    s.reset();
  }
  tx.commit();
  return saved;
}

bool SqliteStore::delete_note(const std::string& user_id, const std::string& note_id,
                              std::int64_t now_ms) {
  Lease db(*this);
  // Kept as deleted so that listings with include_deleted can report it.
  sql::Stmt s(*db,
              "UPDATE notes SET deleted_at_ms = COALESCE(deleted_at_ms, ?3), updated_at_ms = ?3 "
              "WHERE id = ?1 AND user_id = ?2");
  // Deleting twice keeps the first deletion time: a note deleted at 100 and again at 200 has
  // deleted_at_ms 100 and updated_at_ms 200.
  s.bind_all(note_id, user_id, now_ms);
  s.run();
  // Also true for a note that was already deleted, because its row still matches; false means that
  // the user has no such note.
  return db->changes() > 0;
}

// ------------------------------------------------------------------- surveys

void SqliteStore::add_survey(const std::string& user_id, const std::string& json_text,
                             std::int64_t now_ms) {
  Lease db(*this);
  // The text is stored as given, without a check that it is JSON. Each call adds a row, so a user
  // can have several surveys.
  sql::Stmt s(*db, "INSERT INTO surveys(user_id, data, created_at_ms) VALUES(?1, ?2, ?3)");
  s.bind_all(user_id, json_text, now_ms);
  s.run();
}

std::vector<std::string> SqliteStore::surveys(const std::string& user_id) {
  Lease db(*this);
  // Ids grow with each insert, so the oldest survey comes first.
  sql::Stmt s(*db, "SELECT data FROM surveys WHERE user_id = ?1 ORDER BY id");
  s.bind(1, user_id);
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.text(0));
  return out;
}

// ------------------------------------------------------------------- uploads

void SqliteStore::add_upload(const Upload& u) {
  Lease db(*this);
  // The key is the primary key, so a repeated one throws instead of replacing the earlier upload.
  sql::Stmt s(*db,
              "INSERT INTO uploads(key, user_id, file_name, content_type, size, created_at_ms) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  s.bind_all(u.key, u.user_id, u.file_name, u.content_type, u.size, u.created_at_ms);
  s.run();
}

// Searches by key across all users; the returned user_id lets the caller check the owner.
std::optional<Upload> SqliteStore::find_upload(const std::string& key) {
  Lease db(*this);
  sql::Stmt s(*db,
              "SELECT key, user_id, file_name, content_type, size, created_at_ms FROM uploads "
              "WHERE key = ?1");
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  Upload u;
  // The indexes follow the column order of the SELECT above.
  u.key = s.text(0);
  u.user_id = s.text(1);
  u.file_name = s.text(2);
  u.content_type = s.text(3);
  u.size = s.integer(4);
  u.created_at_ms = s.integer(5);
  return u;
}

}  // namespace sonvera::store
