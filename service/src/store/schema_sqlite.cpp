/*
 * Creates and upgrades the tables of the SQLite store. An entry's index in the script array is the
 * version it starts from, and the database records in user_version how many entries have run.
 * migrate_sqlite reads that number and runs the remaining entries in order, then stores the new
 * number, all in one transaction. The order is fixed because later scripts build on earlier ones:
 * the second adds a column to users, and the third fills jobs from the unfinished items, numbering
 * them from 1 by creation time, then id.
 */
#include <iterator>
#include <string>

#include "store/schema.hpp"
#include "store/store.hpp"

namespace sonvera::store::schema {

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
    // What several instances on one database share: the job queue with
    // leases (apart from items, so renewing a lease is no library change),
    // the instances' worker counts, upload claims and shared settings.
    R"sql(
CREATE TABLE jobs(
  item_id TEXT PRIMARY KEY REFERENCES items(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  queued_at_ms INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  lease_owner TEXT,
  lease_until_ms INTEGER
);
CREATE INDEX jobs_queue ON jobs(seq, item_id);
CREATE INDEX jobs_user ON jobs(user_id, lease_until_ms);
INSERT INTO jobs(item_id, user_id, queued_at_ms, seq)
  SELECT id, user_id, created_at_ms, ROW_NUMBER() OVER (ORDER BY created_at_ms, id) FROM items
  WHERE status IN ('initializing', 'downloadedPDF', 'completedExtraction', 'incomplete');
CREATE TABLE instances(
  id TEXT PRIMARY KEY,
  workers INTEGER NOT NULL,
  alive_until_ms INTEGER NOT NULL
);
CREATE TABLE upload_claims(
  key TEXT PRIMARY KEY,
  claimed_at_ms INTEGER NOT NULL
);
CREATE TABLE settings(
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql",
};

}  // namespace

// Reads how many scripts this database has been through. SQLite keeps user_version in the database
// file for the application's use and starts it at 0, which is also the index of the first script,
// so a new database needs no special case. migrate_sqlite calls this inside its transaction, so
// the number and the scripts chosen from it belong to one view of the database.
int sqlite_version(sql::Connection& db) {
  sql::Query s(db, "PRAGMA user_version");
  return s->step() ? static_cast<int>(s->integer(0)) : 0;
}

// With the three scripts above, target is 3. A new database at 0 runs entries 0, 1 and 2 and is
// stamped 3; one at 2 runs entry 2 alone; one at 3 runs nothing. One at 4 throws before any script
// has run.
void migrate_sqlite(sql::Connection& db) {
  // SQLite rolls back schema changes and user_version like ordinary data. A script that fails
  // halfway therefore leaves the old tables with the old number, and a later call starts again
  // from there.
  sql::Transaction tx(db);
  const int version = sqlite_version(db);
  // Taken from the array's length, so appending a script raises the version by itself. Removing or
  // reordering entries would change what the numbers already stored in databases mean.
  const int target = static_cast<int>(std::size(kMigrations));
  if (version > target) {
    throw StoreError("the database was written by a newer version of this service");
  }
  // Entry v leads from version v to v + 1. The scripts hold several statements each, so they go
  // through exec; a prepared statement in SQLite covers just the first statement of its text.
  for (int v = version; v < target; ++v) db.exec(kMigrations[v]);
  // One stamp after the loop is enough, as the versions in between are not visible outside the
  // transaction. A database already up to date is not written to.
  if (version != target) {
    // PRAGMA takes no bound parameters; the value is our own constant.
    db.exec("PRAGMA user_version = " + std::to_string(target));
  }
  tx.commit();
}

}  // namespace sonvera::store::schema
