// The library and the conversion jobs' records.
#include <map>

#include "store/rows.hpp"
#include "store/sql_store.hpp"

namespace sonvera::store {

namespace {

// Callers append their own WHERE clause, so the trailing space matters. The column order must stay
// in step with rows::item and with the value list in create_item.
const std::string kSelectItem = std::string("SELECT ") + rows::kItemColumns + " FROM items ";

// Appends to item.chapters without clearing it, so the item must arrive with an empty list.
void load_chapters(sql::Connection& db, Item& item) {
  static const std::string sql = std::string("SELECT ") + rows::kChapterColumns +
                                 " FROM chapters WHERE item_id = ?1 ORDER BY position";
  sql::Query s(db, sql);
  s->bind(1, item.id);
  while (s->step()) item.chapters.push_back(rows::chapter(*s));
}

// `where` is always one of our constant conditions, never outside input.
template <typename... Args>
std::optional<Item> item_where(sql::Connection& db, const char* where, const Args&... args) {
  // Declared outside the block so that the item query is finished before load_chapters runs a
  // second one on the same connection.
  std::optional<Item> found;
  {
    sql::Query s(db, kSelectItem + where);
    s->bind_all(args...);
    if (!s->step()) return std::nullopt;
    found = rows::item(*s);
  }
  load_chapters(db, *found);
  return found;
}

// Loads the chapters of many items of one user with one query.
void load_chapters_for_user(sql::Connection& db, const std::string& user_id,
                            std::vector<Item>& items) {
  // Without items there is nothing to attach chapters to, so the query is spared.
  if (items.empty()) return;
  std::map<std::string, Item*> by_id;
  // The map points into the vector: `items` must not grow or be reordered until the loop below is
  // done.
  for (auto& it : items) by_id[it.id] = &it;
  // The columns are written out because the join needs the `c.` prefix, but rows::chapter reads
  // this row too. Keep them in the order of rows::kChapterColumns; a column added there must be
  // added here.
  sql::Query s(db,
               "SELECT c.item_id, c.chapter_id, c.parent_id, c.position, c.title, c.level, "
               "c.word_count, c.estimated_audio_ms, c.preview_status, c.full_status, "
               "c.preview_duration_ms, c.full_duration_ms "
               "FROM chapters c JOIN items i ON i.id = c.item_id "
               "WHERE i.user_id = ?1 ORDER BY c.item_id, c.position");
  s->bind(1, user_id);
  while (s->step()) {
    auto found = by_id.find(s->text(0));
    // The query covers the user's whole library, while `items` may hold only part of it, such as
    // the listed ones. Chapters of the others are skipped.
    if (found != by_id.end()) found->second->chapters.push_back(rows::chapter(*s));
  }
}

// The SQL counterpart of status::in_progress, which create_item and set_item_status use, and of
// the list spelled out in enqueue_job. Change them together, or an item could count as in progress
// and have no job. It holds no OR at its top level, so it can be joined to other conditions.
constexpr const char* kInProgress =
    "status IN ('initializing', 'downloadedPDF', 'completedExtraction', 'incomplete')";

}  // namespace

// ------------------------------------------------------------------- library

void SqlStore::create_item(const Item& it) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    // One placeholder for each of the 20 columns, in the order of rows::kItemColumns. The values
    // are matched by position only, so a new column needs its placeholder and its value at the
    // same place.
    sql::Query s(*db, std::string("INSERT INTO items(") + rows::kItemColumns +
                          ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                          "?15, ?16, ?17, ?18, ?19, ?20)");
    s->bind_all(it.id, it.user_id, it.title, it.author, it.description, rows::tags_to_json(it.tags),
                it.status, it.error_reason, it.created_at_ms, it.updated_at_ms, it.source_url,
                it.upload_key, it.document_type, it.voice, it.language, it.word_count, it.num_pages,
                it.pdf_title, it.media_key, it.listed)
        .run();
  }
  // With its job, in the same transaction: an instance that dies right
  // after creating the item leaves no conversion nobody will run.
  if (status::in_progress(it.status)) {
    // seq sets the order in which claim_job hands out jobs. It is one above the highest now
    // queued: with jobs 4 and 7 waiting the new one gets 8, and with an empty table COALESCE makes
    // it 1. Numbers may come back once jobs are deleted, which does no harm as only queued jobs
    // are compared.
    sql::Query q(*db,
                 "INSERT INTO jobs(item_id, user_id, queued_at_ms, seq) "
                 "VALUES(?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) + 1 FROM jobs))");
    q->bind_all(it.id, it.user_id, it.created_at_ms).run();
  }
  tx.commit();
}

// The owner is part of the condition, so another user's item looks the same as one that does not
// exist.
std::optional<Item> SqlStore::get_item(const std::string& user_id, const std::string& item_id) {
  sql::Pool::Lease db(*pool_);
  return item_where(*db, "WHERE id = ?1 AND user_id = ?2", item_id, user_id);
}

// Does not check the owner: a caller acting for a user has to compare user_id itself.
std::optional<Item> SqlStore::get_item_any_user(const std::string& item_id) {
  sql::Pool::Lease db(*pool_);
  return item_where(*db, "WHERE id = ?1", item_id);
}

std::optional<Item> SqlStore::find_item_by_media_key(const std::string& media_key) {
  sql::Pool::Lease db(*pool_);
  return item_where(*db, "WHERE media_key = ?1", media_key);
}

// Returns -1 when there is no such user.
std::int64_t SqlStore::library_revision(const std::string& user_id) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "SELECT library_rev FROM users WHERE id = ?1");
  s->bind(1, user_id);
  return s->step() ? s->integer(0) : -1;
}

std::vector<Item> SqlStore::list_items(const std::string& user_id) {
  sql::Pool::Lease db(*pool_);
  std::vector<Item> items;
  {
    // The id breaks ties between items created in the same millisecond, which keeps the order
    // stable from call to call.
    sql::Query s(*db,
                 kSelectItem + "WHERE user_id = ?1 AND listed = 1 ORDER BY created_at_ms DESC, id");
    s->bind(1, user_id);
    while (s->step()) items.push_back(rows::item(*s));
  }
  load_chapters_for_user(*db, user_id, items);
  return items;
}

// Returns the items without their chapters, oldest first, and does not look at `listed`.
std::vector<Item> SqlStore::processing_queue(const std::string& user_id,
                                             std::int64_t errors_since_ms) {
  sql::Pool::Lease db(*pool_);
  std::vector<Item> items;
  // The brackets keep the user condition over both halves of the OR; without them other users'
  // failed items would match. A failure shows while its last update is recent enough: with
  // errors_since_ms = 5000, one updated at 5000 is returned and one at 4999 is not.
  sql::Query s(*db, kSelectItem + "WHERE user_id = ?1 AND (" + kInProgress +
                        " OR (status = 'Error' AND updated_at_ms >= ?2)) "
                        "ORDER BY created_at_ms, id");
  s->bind_all(user_id, errors_since_ms);
  while (s->step()) items.push_back(rows::item(*s));
  return items;
}

// An absent title or tags means "leave as it is", while a present but empty tag list replaces the
// stored tags. The time of update moves even when both are absent.
std::optional<Item> SqlStore::update_item(const std::string& user_id, const std::string& item_id,
                                          const std::optional<std::string>& title,
                                          const std::optional<std::vector<Tag>>& tags,
                                          std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    // This update comes first because it also tests ownership: the title and tag updates below
    // match on the id alone.
    sql::Query s(*db, "UPDATE items SET updated_at_ms = ?3 WHERE id = ?1 AND user_id = ?2");
    s->bind_all(item_id, user_id, now_ms).run();
  }
  if (db->changes() == 0) return std::nullopt;
  if (title) {
    sql::Query t(*db, "UPDATE items SET title = ?2 WHERE id = ?1");
    t->bind_all(item_id, *title).run();
  }
  if (tags) {
    sql::Query t(*db, "UPDATE items SET tags = ?2 WHERE id = ?1");
    t->bind_all(item_id, rows::tags_to_json(*tags)).run();
  }
  // Read before the commit, so the caller gets the row as this call left it, without a later
  // writer's changes.
  auto it = item_where(*db, "WHERE id = ?1 AND user_id = ?2", item_id, user_id);
  tx.commit();
  return it;
}

std::optional<Item> SqlStore::delete_item(const std::string& user_id, const std::string& item_id) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  // Read first, as the row and its chapters can't be fetched after the delete, and the upload key
  // is needed below.
  auto it = item_where(*db, "WHERE id = ?1 AND user_id = ?2", item_id, user_id);
  if (!it) return std::nullopt;
  {
    sql::Query s(*db, "DELETE FROM items WHERE id = ?1 AND user_id = ?2");
    s->bind_all(item_id, user_id).run();
  }
  // Where the database lets another call delete the item between the read and this delete, only
  // the call that really removed the row returns it.
  if (db->changes() == 0) return std::nullopt;
  if (!it->upload_key.empty()) {
    // Removed in the same transaction, so no upload record outlives its item.
    sql::Query u(*db, "DELETE FROM uploads WHERE key = ?1 AND user_id = ?2");
    u->bind_all(it->upload_key, user_id).run();
  }
  tx.commit();
  return it;
}

// ---------------------------------------------------------------------- jobs

std::vector<std::string> SqlStore::items_in_progress() {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, std::string("SELECT id FROM items WHERE ") + kInProgress +
                        " ORDER BY created_at_ms, id");
  std::vector<std::string> out;
  while (s->step()) out.push_back(s->text(0));
  return out;
}

// Counting and reading are one statement, so two instances starting the same item can't both get
// the same number. The first run of an item whose count is 0 returns 1.
int SqlStore::start_attempt(const std::string& item_id) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "UPDATE items SET attempts = attempts + 1 WHERE id = ?1 RETURNING attempts");
  s->bind(1, item_id);
  if (!s->step()) return 0;
  return static_cast<int>(s->integer(0));
}

void SqlStore::reset_attempts(const std::string& item_id) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "UPDATE items SET attempts = 0 WHERE id = ?1");
  s->bind(1, item_id).run();
}

// The error reason is overwritten on each call, so a status without an error also clears an older
// reason. An unknown item changes nothing and raises no error.
void SqlStore::set_item_status(const std::string& item_id, const std::string& st,
                               const std::string& error_reason, std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    sql::Query s(*db,
                 "UPDATE items SET status = ?2, error_reason = ?3, updated_at_ms = ?4 "
                 "WHERE id = ?1");
    s->bind_all(item_id, st, error_reason, now_ms).run();
  }
  // A final state ends the job, whoever holds its lease.
  if (!status::in_progress(st)) {
    // In the same transaction as the status, so no worker can find a job for an item that is
    // already final. The former lease holder learns of it when renew_job returns false.
    sql::Query q(*db, "DELETE FROM jobs WHERE item_id = ?1");
    q->bind(1, item_id).run();
  }
  tx.commit();
}

void SqlStore::set_item_extraction(const std::string& item_id, const Item& ex,
                                   std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    // COALESCE keeps a title or author that is already there: a stored "A" stays when extraction
    // finds "B", and only NULL is filled in. The other columns take the extracted values each
    // time.
    sql::Query s(*db,
                 "UPDATE items SET title = COALESCE(title, ?2), author = COALESCE(author, ?3), "
                 "document_type = ?4, language = ?5, word_count = ?6, num_pages = ?7, "
                 "pdf_title = ?8, updated_at_ms = ?9 WHERE id = ?1");
    s->bind_all(item_id, ex.title, ex.author, ex.document_type, ex.language, ex.word_count,
                ex.num_pages, ex.pdf_title, now_ms)
        .run();
  }
  // Leaves before the chapters are written, which would otherwise be inserted for an item that is
  // gone.
  if (db->changes() == 0) return;  // deleted meanwhile
  {
    // The old list goes first, so running extraction again replaces the chapters instead of adding
    // to them. Readers see the old or the new list, never a mix, because both steps share the
    // transaction.
    sql::Query d(*db, "DELETE FROM chapters WHERE item_id = ?1");
    d->bind(1, item_id).run();
  }
  for (const auto& c : ex.chapters) {
    sql::Query ins(*db, std::string("INSERT INTO chapters(") + rows::kChapterColumns +
                            ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    ins->bind_all(item_id, c.chapter_id, c.parent_id, c.position, c.title, c.level, c.word_count,
                  c.estimated_audio_ms, c.preview_status, c.full_status, c.preview_duration_ms,
                  c.full_duration_ms)
        .run();
  }
  tx.commit();
}

void SqlStore::set_chapter_audio(const std::string& item_id, const std::string& chapter_id,
                                 bool full, const std::string& audio_st, std::int64_t duration_ms,
                                 std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  {
    // The preview and the full audio have separate columns, so recording one leaves the other's
    // status and duration alone. Both variants take the same four parameters in the same order.
    sql::Query s(*db, full ? "UPDATE chapters SET full_status = ?3, full_duration_ms = ?4 "
                             "WHERE item_id = ?1 AND chapter_id = ?2"
                           : "UPDATE chapters SET preview_status = ?3, preview_duration_ms = ?4 "
                             "WHERE item_id = ?1 AND chapter_id = ?2");
    s->bind_all(item_id, chapter_id, audio_st, duration_ms).run();
  }
  // The item's time moves with its chapter's, in one transaction.
  sql::Query t(*db, "UPDATE items SET updated_at_ms = ?2 WHERE id = ?1");
  t->bind_all(item_id, now_ms).run();
  tx.commit();
}

// Changes only whether list_items returns the item; get_item and processing_queue find it either
// way.
void SqlStore::set_item_listed(const std::string& item_id, bool listed, std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Query s(*db, "UPDATE items SET listed = ?2, updated_at_ms = ?3 WHERE id = ?1");
  s->bind_all(item_id, listed, now_ms).run();
}

}  // namespace sonvera::store
