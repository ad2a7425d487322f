// Notes taken while listening.
#include <climits>

#include "store/rows.hpp"
#include "store/sql_store.hpp"
#include "util/crypto.hpp"

namespace sonvera::store {

namespace {

const std::string kSelectNote = std::string("SELECT ") + rows::kNoteColumns + " FROM notes ";

void insert_note(sql::Connection& db, const std::string& user_id, const Note& n,
                 std::int64_t now_ms) {
  // ?6 is used twice, so a new note starts with equal creation and update times.
  sql::Query s(db,
               "INSERT INTO notes(id, user_id, audio_conversion_id, title, body, "
               "created_at_ms, updated_at_ms, chapter_id, chapter_audio_offset_ms) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)");
  s->bind_all(n.id, user_id, n.audio_conversion_id, n.title, n.body, now_ms, n.chapter_id,
              n.chapter_audio_offset_ms)
      .run();
}

// Replaces all the editable fields, so the caller must pass the whole note. Creation and deletion
// times are kept: editing a deleted note does not bring it back.
void update_note(sql::Connection& db, const std::string& user_id, const Note& n,
                 std::int64_t now_ms) {
  {
    sql::Query s(db,
                 "UPDATE notes SET audio_conversion_id = ?3, title = ?4, body = ?5, "
                 "updated_at_ms = ?6, chapter_id = ?7, chapter_audio_offset_ms = ?8 "
                 "WHERE id = ?1 AND user_id = ?2");
    s->bind_all(n.id, user_id, n.audio_conversion_id, n.title, n.body, now_ms, n.chapter_id,
                n.chapter_audio_offset_ms)
        .run();
  }
  // No row matched the id and the user together. Throwing here leaves upsert_notes before its
  // commit, so the earlier notes of the batch are not saved either.
  if (db.changes() == 0) throw NotFound("no such note");
}

}  // namespace

NotesPage SqlStore::list_notes(const std::string& user_id, const NoteQuery& q) {
  sql::Pool::Lease db(*pool_);
  // Without a cursor each seq lies below this bound, so the first page needs no query of its own.
  std::int64_t before_seq = INT64_MAX;
  if (q.cursor_id) {
    // Deleted notes are accepted as cursors, so paging goes on when the last note of a page is
    // deleted in between.
    sql::Query c(*db, "SELECT seq FROM notes WHERE id = ?1 AND user_id = ?2");
    c->bind_all(*q.cursor_id, user_id);
    if (!c->step()) throw NotFound("unknown cursor");
    before_seq = c->integer(0);
  }
  // Newest first; one extra row tells whether another page exists.
  sql::Query s(*db, kSelectNote +
                        "WHERE user_id = ?1 AND seq < ?2 "
                        "AND (CAST(?3 AS TEXT) IS NULL OR audio_conversion_id = ?3) "
                        "AND (?4 = 1 OR deleted_at_ms IS NULL) "
                        "ORDER BY seq DESC LIMIT ?5");
  s->bind_all(user_id, before_seq, q.audio_conversion_id, q.include_deleted,
              static_cast<std::int64_t>(q.limit) + 1);
  NotesPage page;
  while (s->step()) page.notes.push_back(rows::note(*s));
  if (static_cast<int>(page.notes.size()) > q.limit) {
    // With a limit of 20 up to 21 rows are read. If the 21st came, it is dropped and the 20th
    // becomes the cursor; the next page starts below its seq, with the dropped note.
    page.notes.resize(static_cast<std::size_t>(q.limit));
    page.next_cursor = page.notes.back().id;
  }
  return page;
}

// Returns the notes as stored, in the order given.
std::vector<Note> SqlStore::upsert_notes(const std::string& user_id, std::vector<Note> notes,
                                         std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  sql::Transaction tx(*db);
  for (auto& n : notes) {
    if (n.id.empty()) {
      n.id = util::random_hex(12);
      insert_note(*db, user_id, n, now_ms);
    } else {
      update_note(*db, user_id, n, now_ms);
    }
  }
  std::vector<Note> saved;
  for (const auto& n : notes) {
    // The id alone is enough here: each note was just inserted for this user or passed the owner
    // check in update_note.
    sql::Query s(*db, kSelectNote + "WHERE id = ?1");
    s->bind(1, n.id);
    if (s->step()) saved.push_back(rows::note(*s));
  }
  tx.commit();
  return saved;
}

// Deleting again keeps the first deletion time, moves the update time and still returns true.
// False means the user has no such note.
bool SqlStore::delete_note(const std::string& user_id, const std::string& note_id,
                           std::int64_t now_ms) {
  sql::Pool::Lease db(*pool_);
  {
    // Kept as deleted so that listings with include_deleted can report it.
    sql::Query s(*db,
                 "UPDATE notes SET deleted_at_ms = COALESCE(deleted_at_ms, ?3), "
                 "updated_at_ms = ?3 WHERE id = ?1 AND user_id = ?2");
    s->bind_all(note_id, user_id, now_ms).run();
  }
  return db->changes() > 0;
}

}  // namespace sonvera::store
