// Accounts, sessions, surveys and upload records.
#include "store/rows.hpp"
#include "store/sql_store.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::store {

namespace {

// rows::user reads by position, so the column list and that reader must keep the same order. The
// trailing space lets callers append a WHERE or ORDER BY directly.
const std::string kSelectUser = std::string("SELECT ") + rows::kUserColumns + " FROM users ";

// `where` is always one of our constant conditions on ?1, never outside input.
std::optional<User> user_where(sql::Connection& db, const std::string& where,
                               const std::string& value) {
  sql::Query s(db, kSelectUser + where);
  s->bind(1, value);
  if (!s->step()) return std::nullopt;
  return rows::user(*s);
}

// Reads on the caller's connection, so inside a transaction it sees changes not yet committed.
// Calling find_user there instead would ask for a second lease on this thread, which throws.
User existing_user(sql::Connection& db, const std::string& user_id) {
  auto u = user_where(db, "WHERE id = ?1", user_id);
  if (!u) throw NotFound("no such user");
  return *u;
}

}  // namespace

// Migrates before the constructor returns, so a failed migration throws and leaves no store
// working on an old schema. The lease ends with the constructor, which frees the connection for
// the first real call.
SqlStore::SqlStore(std::unique_ptr<sql::Pool> pool, Dialect dialect, Migrate migrate,
                   Version version)
    : pool_(std::move(pool)), dialect_(dialect), version_(version) {
  util::crypto_init();
  sql::Pool::Lease db(*pool_);
  migrate(*db);
}

int SqlStore::schema_version() {
  sql::Pool::Lease db(*pool_);
  return version_(*db);
}

// ------------------------------------------------------------------ accounts

User SqlStore::create_user(const std::string& email, const std::string& password_hash) {
  sql::Pool::Lease db(*pool_);
  const std::string id = util::random_hex(12);
  {
    // The conflict clause turns a taken address into zero inserted rows instead of an engine
    // error. Check and insert are one statement, so two simultaneous sign-ups with the same
    // address cannot both succeed.
    sql::Query s(*db, std::string("INSERT INTO users(id, email, password_hash, created_at_ms, "
                                  "feed_key) VALUES(?1, ?2, ?3, ?4, ?5) ") +
                          dialect_.on_email_conflict);
    s->bind_all(id, email, password_hash, util::now_ms(), util::random_hex(16));
    s->run();
  }
  // Must come before the next statement on this connection, because changes() speaks of the last
  // one run.
  if (db->changes() == 0) throw Conflict("an account with this e-mail address exists");
  return existing_user(*db, id);
}

std::optional<User> SqlStore::find_user_by_email(const std::string& email) {
  sql::Pool::Lease db(*pool_);
  return user_where(*db, std::string("WHERE ") + dialect_.email_is, email);
}

std::optional<User> SqlStore::find_user(const std::string& user_id) {
  sql::Pool::Lease db(*pool_);
  return user_where(*db, "WHERE id = ?1", user_id);
}

std::optional<User> SqlStore::find_user_by_feed_key(const std::string& feed_key) {
  sql::Pool::Lease db(*pool_);
  return user_where(*db, "WHERE feed_key = ?1", feed_key);
}

std::vector<User> SqlStore::list_users() {
  sql::Pool::Lease db(*pool_);
  // The id settles the order of addresses that are equal once lowered.
  sql::Query s(*db, kSelectUser + "ORDER BY lower(email), id");
  std::vector<User> out;
  while (s->step()) out.push_back(rows::user(*s));
  return out;
}

void SqlStore::set_password(const std::string& user_id, const std::string& password_hash) {
  sql::Pool::Lease db(*pool_);
  // The new hash and the end of the old sessions take effect together; a failure between them
  // keeps both the old password and its sessions.
  sql::Transaction tx(*db);
  {
    sql::Query s(*db, "UPDATE users SET password_hash = ?2 WHERE id = ?1");
    s->bind_all(user_id, password_hash).run();
  }
  // Tests the UPDATE, not the DELETE below: a user without sessions is normal and would also give
  // zero rows.
  if (db->changes() == 0) throw NotFound("no such user");
  // A new password ends every session.
  sql::Query t(*db, "DELETE FROM tokens WHERE user_id = ?1");
  t->bind(1, user_id).run();
  tx.commit();
}

User SqlStore::update_profile(const std::string& user_id, const ProfileUpdate& update) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  // The outer optional says whether to touch the column, the inner one what to store. With
  // first_name unset and dob set to an empty inner value, first_name stays as it is and dob
  // becomes NULL.
  auto set = [&](const char* sql_text, const std::optional<std::optional<std::string>>& v) {
    if (!v) return;
    sql::Query s(*db, sql_text);
    s->bind(1, user_id).bind(2, *v).run();
  };
  set("UPDATE users SET first_name = ?2 WHERE id = ?1", update.first_name);
  set("UPDATE users SET last_name = ?2 WHERE id = ?1", update.last_name);
  set("UPDATE users SET dob = ?2 WHERE id = ?1", update.dob);
  // The updates above do not check for a missing user; this read does, even when no field was
  // given, and its throw rolls back.
  User u = existing_user(*db, user_id);
  tx.commit();
  return u;
}

User SqlStore::update_preferences(const std::string& user_id, const PreferencesUpdate& update) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  // A field left unset keeps its stored value; with none set, the call is a plain read of the
  // user.
  if (update.voice) {
    sql::Query s(*db, "UPDATE users SET voice = ?2 WHERE id = ?1");
    s->bind_all(user_id, *update.voice).run();
  }
  if (update.audio_note_capture) {
    sql::Query s(*db, "UPDATE users SET audio_note_capture = ?2 WHERE id = ?1");
    s->bind_all(user_id, *update.audio_note_capture).run();
  }
  User u = existing_user(*db, user_id);
  tx.commit();
  return u;
}

void SqlStore::set_plan(const std::string& user_id, const Plan& plan) {
  sql::Pool::Lease db(*pool_);
  {
    sql::Query s(*db,
                 "UPDATE users SET plan_stripe = ?2, plan_revenue_cat = ?3, "
                 "plan_next_payment = ?4, plan_active = ?5 WHERE id = ?1");
    s->bind_all(user_id, plan.stripe_json, plan.revenue_cat_json, plan.next_payment_date,
                plan.active)
        .run();
  }
  // Both engines count matched rows, not altered ones, so storing an identical plan again is not
  // mistaken for a missing user.
  if (db->changes() == 0) throw NotFound("no such user");
}

Store::DeletedUser SqlStore::delete_user(const std::string& user_id) {
  sql::Pool::Lease db(*pool_);
  // Items and uploads go before the user: deleting the user first would cascade to them and leave
  // no ids to return.
  sql::Transaction tx(*db);
  DeletedUser out;
  // Removed with RETURNING rather than listed first, so a row written
  // meanwhile by another connection is never removed unreported.
  {
    sql::Query s(*db, "DELETE FROM items WHERE user_id = ?1 RETURNING id");
    s->bind(1, user_id);
    while (s->step()) out.item_ids.push_back(s->text(0));
  }
  {
    sql::Query s(*db, "DELETE FROM uploads WHERE user_id = ?1 RETURNING key");
    s->bind(1, user_id);
    while (s->step()) out.upload_keys.push_back(s->text(0));
  }
  {
    // Foreign keys cascade to what is left: tokens, notes, surveys.
    sql::Query s(*db, "DELETE FROM users WHERE id = ?1");
    s->bind(1, user_id).run();
  }
  // An unknown user gets this far with empty lists, and the throw undoes the transaction.
  if (db->changes() == 0) throw NotFound("no such user");
  tx.commit();
  return out;
}

// ------------------------------------------------------------------ sessions

void SqlStore::add_token(const std::string& user_id, const std::string& token_digest,
                         std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db,
               "INSERT INTO tokens(digest, user_id, created_at_ms, last_used_ms) "
               "VALUES(?1, ?2, ?3, ?3)");
  // ?3 appears twice in the statement, so a new session starts with its last use equal to its
  // creation.
  s->bind_all(token_digest, user_id, now_ms).run();
}

std::optional<User> SqlStore::user_for_token(const std::string& token_digest, std::int64_t now_ms,
                                             std::int64_t max_idle_ms) {
  sql::Pool::Lease db(*pool_);
  std::optional<User> user;
  std::int64_t last_used = 0;
  {
    // Every request asks this: one statement, kept prepared.
    static const std::string sql = std::string("SELECT t.last_used_ms, ") +
                                   "u.id, u.email, u.password_hash, u.created_at_ms, "
                                   "u.first_name, u.last_name, u.dob, u.voice, "
                                   "u.audio_note_capture, u.feed_key, u.plan_stripe, "
                                   "u.plan_revenue_cat, u.plan_next_payment, u.plan_active, "
                                   "u.library_rev "
                                   "FROM tokens t JOIN users u ON u.id = t.user_id "
                                   "WHERE t.digest = ?1";
    // The columns listed above must follow the order of kUserColumns, as rows::user reads them
    // from column 1, after last_used_ms.
    sql::Query s(*db, sql);
    s->bind(1, token_digest);
    if (!s->step()) return std::nullopt;
    last_used = s->integer(0);
    user = rows::user(*s, 1);
  }
  // Idle time counts from the last recorded use, which can lag by up to an hour. With a 24-hour
  // maximum, a token used 50 minutes after its last refresh and then left alone expires 23 hours
  // 10 minutes after that use. An idle time of exactly the maximum still passes.
  if (now_ms - last_used > max_idle_ms) {
    sql::Query d(*db, "DELETE FROM tokens WHERE digest = ?1");
    d->bind(1, token_digest).run();
    return std::nullopt;
  }
  // Refresh at most hourly, so reads stay reads.
  if (now_ms - last_used > 3600 * 1000) {
    sql::Query u(*db, "UPDATE tokens SET last_used_ms = ?2 WHERE digest = ?1");
    u->bind_all(token_digest, now_ms).run();
  }
  return user;
}

// ------------------------------------------------------------------- surveys

void SqlStore::add_survey(const std::string& user_id, const std::string& json_text,
                          std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "INSERT INTO surveys(user_id, data, created_at_ms) VALUES(?1, ?2, ?3)");
  s->bind_all(user_id, json_text, now_ms).run();
}

std::vector<std::string> SqlStore::surveys(const std::string& user_id) {
  sql::Pool::Lease db(*pool_);
  // Sorting by id gives surveys saved in the same millisecond a fixed order.
  sql::Query s(*db, "SELECT data FROM surveys WHERE user_id = ?1 ORDER BY id");
  s->bind(1, user_id);
  std::vector<std::string> out;
  while (s->step()) out.push_back(s->text(0));
  return out;
}

// ------------------------------------------------------------------- uploads

void SqlStore::add_upload(const Upload& u) {
  sql::Pool::Lease db(*pool_);
  // The values bound below must follow the order of kUploadColumns, which names the six columns.
  sql::Query s(*db, std::string("INSERT INTO uploads(") + rows::kUploadColumns +
                        ") VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  s->bind_all(u.key, u.user_id, u.file_name, u.content_type, u.size, u.created_at_ms).run();
}

std::optional<Upload> SqlStore::find_upload(const std::string& key) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, std::string("SELECT ") + rows::kUploadColumns + " FROM uploads WHERE key = ?1");
  s->bind(1, key);
  if (!s->step()) return std::nullopt;
  return rows::upload(*s);
}

}  // namespace sonvera::store
