/*
 * Tests the SQL store against both engines, then the schemas, the copy between engines, and the
 * parsing of store URLs and SQL parameters. The fixture gives each case a database of its own and
 * reaches it through a URL, so a case can reopen it, open a second store on it as another service
 * instance would, or change it with raw SQL. Times are passed in as plain numbers, which lets
 * leases, idle limits and cutoffs run out without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "pg_server.hpp"
#include "store/postgres.hpp"
#include "store/sqlite.hpp"
#include "store/store_url.hpp"
#include "test_support.hpp"
#include "util/crypto.hpp"

namespace sonvera::test {
namespace {

using store::Item;
using store::Note;

// Every case runs on each engine: the embedded default and the server.
class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The URL is kept in a field because open(), reopen() and exec_raw() must all reach this same
  // database. For PostgreSQL each call to fresh_url() makes a new schema, so it is asked once per
  // case.
  void SetUp() override {
    util::use_minimal_password_cost_for_tests();
    url = GetParam() == "sqlite" ? "sqlite:" + dir.path().string() : shared_pg_server().fresh_url();
    db = open();
  }

  // Returns a new store and leaves `db` alone, so a case can hold several stores on one database.
  std::unique_ptr<store::SqlStore> open() {
    return store::open_store(store::parse_store_url(url, dir.path()));
  }
  // The old store is dropped first. Assigning straight away would open the new one while the old
  // still held its connections.
  void reopen() {
    db.reset();
    db = open();
  }
  // Runs SQL of the test's own on the store's database, past the store.
  void exec_raw(const std::string& sql) {
    // Uses a short-lived connection of its own, so it also works after `db` has been reset.
    auto where = store::parse_store_url(url, dir.path());
    if (where.kind == store::StoreUrl::Kind::kSqlite) {
      store::sql::SqliteConnection(where.sqlite_file).exec(sql);
    } else {
      store::sql::PostgresConnection(where.conninfo).exec(sql);
    }
  }

  // The status is left at its default, which counts as in progress: creating such an item also
  // queues a job. The title stays unset.
  Item make_item(const std::string& user_id, const std::string& id) {
    Item it;
    it.id = id;
    it.user_id = user_id;
    it.created_at_ms = 1000;
    it.updated_at_ms = 1000;
    it.source_url = "https://example.org/" + id;
    it.media_key = util::random_hex(16);
    return it;
  }

  // No id is set, so upsert_notes() stores a new note and returns it with the id it was given.
  std::vector<Note> one_note(const std::string& item_id, const std::string& title) {
    Note n;
    n.audio_conversion_id = item_id;
    n.title = title;
    n.body = "body of " + title;
    return {n};
  }

  // Members are destroyed in reverse order, so `db` closes its files before `dir` goes.
  TempDir dir;
  std::string url;
  std::unique_ptr<store::SqlStore> db;
};

TEST_P(StoreTest, UsersAreUniqueByEmailIgnoringCase) {
  auto u = db->create_user("Ann@Example.org", "hash");
  // The address is kept as typed; case is ignored when comparing, not folded away in what is
  // stored.
  EXPECT_EQ(u.email, "Ann@Example.org");
  EXPECT_EQ(u.voice, "WILL");
  EXPECT_EQ(u.feed_key.size(), 32u);
  EXPECT_THROW(db->create_user("ann@example.org", "hash2"), store::Conflict);
  ASSERT_TRUE(db->find_user_by_email("ANN@example.org"));
  EXPECT_EQ(db->find_user_by_email("ANN@example.org")->id, u.id);
}

TEST_P(StoreTest, SchemaSurvivesReopeningAndKeepsData) {
  auto u = db->create_user("a@x", "h");
  db->create_item(make_item(u.id, "i1"));
  // Compared with itself after reopening, not with a fixed number, so a new migration needs no
  // edit here.
  int version = db->schema_version();
  reopen();
  EXPECT_EQ(db->schema_version(), version);
  EXPECT_TRUE(db->get_item(u.id, "i1"));
}

TEST_P(StoreTest, TokensResolveToTheirUserUntilIdleTooLongOrPasswordChanges) {
  auto u = db->create_user("a@x", "h");
  // Added at time 1000 and looked up at 2000 with an idle limit of 10000, so it resolves. At 20000
  // it has been idle for at least 18000 and is refused. The repeat at 2000 would pass on time
  // alone, so its failure shows that the expired token was removed.
  db->add_token(u.id, "digest1", 1000);
  ASSERT_TRUE(db->user_for_token("digest1", 2000, 10000));
  EXPECT_EQ(db->user_for_token("digest1", 2000, 10000)->id, u.id);
  EXPECT_FALSE(db->user_for_token("other", 2000, 10000));
  EXPECT_FALSE(db->user_for_token("digest1", 20000, 10000));  // idle too long: gone for good
  EXPECT_FALSE(db->user_for_token("digest1", 2000, 10000));
  // This token is well inside its idle limit, so the password change alone explains why it stops
  // working.
  db->add_token(u.id, "digest2", 1000);
  db->set_password(u.id, "h2");
  EXPECT_FALSE(db->user_for_token("digest2", 2000, 10000));
}

TEST_P(StoreTest, ProfileAndPreferencesUpdateOnlyGivenFields) {
  auto u = db->create_user("a@x", "h");
  store::ProfileUpdate p;
  p.first_name = std::optional<std::string>("Ann");
  p.dob = std::optional<std::string>("1990-02-03");
  auto after = db->update_profile(u.id, p);
  EXPECT_EQ(after.first_name, "Ann");
  EXPECT_FALSE(after.last_name);
  store::ProfileUpdate clear;
  // The fields are an optional within an optional: leaving the outer one unset keeps the stored
  // value, while setting it to an empty inner one clears it. That is how first_name is erased here
  // and dob stays.
  clear.first_name = std::optional<std::string>();
  after = db->update_profile(u.id, clear);
  EXPECT_FALSE(after.first_name);
  EXPECT_EQ(after.dob, "1990-02-03");

  store::PreferencesUpdate pref;
  pref.voice = "AMY";
  after = db->update_preferences(u.id, pref);
  EXPECT_EQ(after.voice, "AMY");
  EXPECT_FALSE(after.audio_note_capture);
}

TEST_P(StoreTest, ItemsRoundTripWithChapterTreeAndStayWithTheirOwner) {
  auto a = db->create_user("a@x", "h");
  auto b = db->create_user("b@x", "h");
  db->create_item(make_item(a.id, "i1"));
  Item ex;
  ex.title = "Found title";
  ex.document_type = "pdf";
  ex.num_pages = 3;
  ex.word_count = 12;
  for (int i = 0; i < 3; ++i) {
    store::Chapter c;
    c.chapter_id = "c" + std::to_string(i + 1);
    // Builds a small tree: c1 and c3 at the top level, c2 below c1.
    c.parent_id = i == 1 ? "c1" : "";
    c.position = i;
    c.title = "Chapter " + std::to_string(i + 1);
    c.word_count = 4;
    ex.chapters.push_back(c);
  }
  db->set_item_extraction("i1", ex, 2000);
  // The flag chooses which audio is meant: false fills the preview fields checked below, true the
  // full-length ones.
  db->set_chapter_audio("i1", "c2", false, store::audio_status::kComplete, 1234, 3000);

  auto got = db->get_item(a.id, "i1");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->title, "Found title");
  EXPECT_EQ(got->num_pages, 3);
  ASSERT_EQ(got->chapters.size(), 3u);
  EXPECT_EQ(got->chapters[1].parent_id, "c1");
  EXPECT_EQ(got->chapters[1].preview_status, store::audio_status::kComplete);
  EXPECT_EQ(got->chapters[1].preview_duration_ms, 1234);
  EXPECT_EQ(got->updated_at_ms, 3000);

  // Another user's item looks the same as a missing one: an empty result or false, with no
  // exception to tell them apart.
  EXPECT_FALSE(db->get_item(b.id, "i1"));
  EXPECT_FALSE(db->update_item(b.id, "i1", std::string("mine"), std::nullopt, 1));
  EXPECT_FALSE(db->delete_item(b.id, "i1"));

  // Not listed until its previews exist; in the queue while in progress.
  EXPECT_TRUE(db->list_items(a.id).empty());
  EXPECT_EQ(db->processing_queue(a.id, 0).size(), 1u);
  // Being listed and leaving the queue are separate: this call puts the item in the library, and
  // the final status on the next line takes it out of the queue.
  db->set_item_listed("i1", true, 4000);
  db->set_item_status("i1", store::status::kComplete, "", 5000);
  ASSERT_EQ(db->list_items(a.id).size(), 1u);
  EXPECT_EQ(db->list_items(a.id)[0].chapters.size(), 3u);
  EXPECT_TRUE(db->processing_queue(a.id, 0).empty());
  EXPECT_TRUE(db->list_items(b.id).empty());
}

TEST_P(StoreTest, LibraryRevisionMovesWithEveryChangeToThatUsersItems) {
  auto a = db->create_user("a@x", "h");
  auto b = db->create_user("b@x", "h");
  std::vector<std::int64_t> seen = {db->library_revision(a.id)};
  // Compares with the last revision seen and then remembers the new one, so each call judges just
  // the writes made since the call before.
  auto changed = [&] {
    std::int64_t now = db->library_revision(a.id);
    bool moved = now != seen.back();
    seen.push_back(now);
    return moved;
  };
  auto b_before = db->library_revision(b.id);
  db->create_item(make_item(a.id, "i1"));
  EXPECT_TRUE(changed()) << "create";
  Item ex;
  store::Chapter c;
  c.chapter_id = "c1";
  ex.chapters.push_back(c);
  db->set_item_extraction("i1", ex, 2);
  EXPECT_TRUE(changed()) << "extraction";
  db->set_chapter_audio("i1", "c1", true, store::audio_status::kComplete, 5, 3);
  EXPECT_TRUE(changed()) << "chapter audio";
  db->update_item(a.id, "i1", std::string("t"), std::nullopt, 4);
  EXPECT_TRUE(changed()) << "rename";
  db->upsert_notes(a.id, one_note("i1", "n"), 5);
  EXPECT_FALSE(changed()) << "notes are not the library";
  db->delete_item(a.id, "i1");
  EXPECT_TRUE(changed()) << "delete";
  // All the writes above were for the first user, so the second user's revision must not have
  // moved.
  EXPECT_EQ(db->library_revision(b.id), b_before);
  // An unknown user gives -1, not an exception.
  EXPECT_EQ(db->library_revision("nobody"), -1);
  // The sign-in lookup brings the same revision along.
  db->add_token(a.id, "tok", 1);
  EXPECT_EQ(db->user_for_token("tok", 2, 1000)->library_rev, db->library_revision(a.id));
  // The last remembered revision dates from the deletion, so this also shows that adding a token
  // did not move it.
  EXPECT_EQ(db->find_user(a.id)->library_rev, seen.back());
}

TEST_P(StoreTest, FailedJobsStayInTheQueueForAWhile) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "i1"));
  db->set_item_status("i1", store::status::kError, "no text", 5000);
  // The job failed at 5000. The second argument is a cutoff: from 4000 the failure is still shown,
  // from 6000 it has dropped out.
  EXPECT_EQ(db->processing_queue(a.id, 4000).size(), 1u);
  EXPECT_TRUE(db->processing_queue(a.id, 6000).empty());
  EXPECT_EQ(db->get_item(a.id, "i1")->error_reason, "no text");
}

TEST_P(StoreTest, UpdateItemChangesTitleAndTagsIndependently) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "i1"));
  std::vector<store::Tag> tags = {{"work", "#112233"}, {"fun", "#AABBCC"}};
  // nullopt leaves a field as it is, so setting the tags keeps the title unset, and the later
  // rename keeps the tags.
  auto it = db->update_item(a.id, "i1", std::nullopt, tags, 7);
  ASSERT_TRUE(it);
  EXPECT_FALSE(it->title);
  EXPECT_EQ(it->tags, tags);
  it = db->update_item(a.id, "i1", std::string("New"), std::nullopt, 8);
  EXPECT_EQ(it->title, "New");
  EXPECT_EQ(it->tags, tags);
  EXPECT_EQ(it->updated_at_ms, 8);
}

TEST_P(StoreTest, NotesPageNewestFirstWithCursorAndFilters) {
  auto a = db->create_user("a@x", "h");
  auto b = db->create_user("b@x", "h");
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) {
    // Odd numbers go to i1 and even ones to i2, so i1 holds n1 and n3. The loop counter is also
    // the timestamp, which makes n4 the newest.
    auto saved = db->upsert_notes(a.id, one_note(i % 2 ? "i1" : "i2", "n" + std::to_string(i)), i);
    ids.push_back(saved.at(0).id);
  }
  db->upsert_notes(b.id, one_note("i1", "other user"), 9);

  store::NoteQuery q;
  // Five notes in pages of two: n4 and n3, then n2 and n1, then n0 alone. The last page carries no
  // cursor, which tells a caller to stop.
  q.limit = 2;
  auto p1 = db->list_notes(a.id, q);
  ASSERT_EQ(p1.notes.size(), 2u);
  EXPECT_EQ(p1.notes[0].title, "n4");
  ASSERT_TRUE(p1.next_cursor);
  q.cursor_id = p1.next_cursor;
  auto p2 = db->list_notes(a.id, q);
  EXPECT_EQ(p2.notes[0].title, "n2");
  q.cursor_id = p2.next_cursor;
  auto p3 = db->list_notes(a.id, q);
  ASSERT_EQ(p3.notes.size(), 1u);
  EXPECT_EQ(p3.notes[0].title, "n0");
  EXPECT_FALSE(p3.next_cursor);

  // Another user's note is no cursor of ours.
  store::NoteQuery foreign;
  // A cursor that belongs to another user raises NotFound; it does not give an empty page or start
  // again from the top.
  foreign.cursor_id = db->list_notes(b.id, {}).notes.at(0).id;
  EXPECT_THROW(db->list_notes(a.id, foreign), store::NotFound);

  // Deletion marks the note with the time 100 and keeps the row, which is why include_deleted can
  // bring it back below.
  EXPECT_TRUE(db->delete_note(a.id, ids[1], 100));
  EXPECT_FALSE(db->delete_note(b.id, ids[3], 100));
  store::NoteQuery only_i1;
  only_i1.audio_conversion_id = "i1";
  EXPECT_EQ(db->list_notes(a.id, only_i1).notes.size(), 1u);  // n3; n1 deleted
  only_i1.include_deleted = true;
  auto with_deleted = db->list_notes(a.id, only_i1).notes;
  // Newest first still holds with deleted notes included: n3 comes first, and n1 with its deletion
  // time second.
  ASSERT_EQ(with_deleted.size(), 2u);
  EXPECT_EQ(with_deleted[1].deleted_at_ms, 100);
}

TEST_P(StoreTest, UpsertUpdatesOwnNotesAndRejectsForeignOnesAtomically) {
  auto a = db->create_user("a@x", "h");
  auto b = db->create_user("b@x", "h");
  auto mine = db->upsert_notes(a.id, one_note("i1", "first"), 10).at(0);
  auto theirs = db->upsert_notes(b.id, one_note("i1", "theirs"), 10).at(0);

  // This note carries the id it got when saved, so the upsert edits it. The creation time stays at
  // 10 and only the update time moves to 20.
  mine.title = "edited";
  auto saved = db->upsert_notes(a.id, {mine}, 20);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].title, "edited");
  EXPECT_EQ(saved[0].created_at_ms, 10);
  EXPECT_EQ(saved[0].updated_at_ms, 20);

  // The valid new note stands before the foreign one, so it may already have been written when the
  // foreign one is refused. A count of one afterwards shows that the whole batch was rolled back.
  auto batch = one_note("i1", "new in failed batch");
  theirs.title = "hijacked";
  batch.push_back(theirs);
  EXPECT_THROW(db->upsert_notes(a.id, batch, 30), store::NotFound);
  EXPECT_EQ(db->list_notes(a.id, {}).notes.size(), 1u);
  EXPECT_EQ(db->list_notes(b.id, {}).notes.at(0).title, "theirs");
}

TEST_P(StoreTest, DeletingAUserRemovesEverythingTheyOwn) {
  auto a = db->create_user("a@x", "h");
  auto b = db->create_user("b@x", "h");
  db->create_item(make_item(a.id, "i1"));
  db->create_item(make_item(b.id, "i2"));
  db->upsert_notes(a.id, one_note("i1", "n"), 1);
  db->add_token(a.id, "tok", 1);
  db->add_survey(a.id, "{}", 1);
  db->add_upload({"uploads/abc/f.pdf", a.id, "f.pdf", "application/pdf", 3, 1});
  // The item ids and upload keys come back from the call itself, since afterwards the rows that
  // held them are gone.
  auto gone = db->delete_user(a.id);
  EXPECT_EQ(gone.item_ids, std::vector<std::string>{"i1"});
  EXPECT_EQ(gone.upload_keys, std::vector<std::string>{"uploads/abc/f.pdf"});
  EXPECT_FALSE(db->find_user(a.id));
  // Looks the item up without an owner. get_item() could not tell a deleted row from one that is
  // merely hidden because its user is gone.
  EXPECT_FALSE(db->get_item_any_user("i1"));
  EXPECT_FALSE(db->user_for_token("tok", 2, 1000));
  EXPECT_FALSE(db->find_upload("uploads/abc/f.pdf"));
  EXPECT_TRUE(db->get_item_any_user("i2"));
}

TEST_P(StoreTest, AttemptsCountUntilReset) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "i1"));
  EXPECT_EQ(db->start_attempt("i1"), 1);
  EXPECT_EQ(db->start_attempt("i1"), 2);
  db->reset_attempts("i1");
  EXPECT_EQ(db->start_attempt("i1"), 1);
  // An unknown item gives 0, which cannot be mistaken for an attempt, as those count from 1.
  EXPECT_EQ(db->start_attempt("missing"), 0);
}

TEST_P(StoreTest, EmailCaseIsIgnoredForAsciiLettersOnly) {
  db->create_user("zoe@example.org", "h");
  EXPECT_THROW(db->create_user("ZOE@EXAMPLE.ORG", "h"), store::Conflict);
  // Both engines fold ASCII only, so these are two addresses on either.
  auto lower = db->create_user("\xC3\xA9lise@example.org", "h");  // élise
  auto upper = db->create_user("\xC3\x89lise@example.org", "h");  // Élise
  EXPECT_NE(lower.id, upper.id);
  // The bytes C3 89 for É are compared as they are while LISE folds to lise, so this finds the
  // second address and not the first.
  EXPECT_EQ(db->find_user_by_email("\xC3\x89LISE@example.org")->id, upper.id);
  auto all = db->list_users();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].email, "zoe@example.org");  // a-z sort before bytes above ASCII
}

// Outside text only ever travels as a bound value: whatever it says, it is
// stored whole and read back as it was, or refused whole.
TEST_P(StoreTest, TextIsStoredWholeWhateverItSays) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "i1"));
  // Each text serves as an item title, a tag label and a note title. They cover a quote, a
  // statement break, the parameter marks of several SQL dialects, multi-byte characters, great
  // length and the empty string.
  const std::vector<std::string> texts = {
      "it's",
      "'); DROP TABLE items; --",
      "?1 ?2 $1 $2 :name @p",
      "\xE2\x80\x9Cquoted\xE2\x80\x9D \xF0\x9F\x8E\xA7 \xE4\xB8\xAD\xE6\x96\x87",
      std::string(100000, 'x'),
      "",
  };
  for (const auto& text : texts) {
    auto it = db->update_item(a.id, "i1", text, std::vector<store::Tag>{{text, "#000000"}}, 5);
    ASSERT_TRUE(it);
    EXPECT_EQ(it->title, text);
    EXPECT_EQ(db->get_item(a.id, "i1")->tags.at(0).label, text);
    auto saved = db->upsert_notes(a.id, one_note("i1", text), 6).at(0);
    EXPECT_EQ(saved.title, text);
  }
  // Nothing was run as SQL: every row is still there.
  EXPECT_TRUE(db->find_user(a.id));
  EXPECT_TRUE(db->get_item(a.id, "i1"));
  // Each round adds one note, so six texts must leave six notes.
  EXPECT_EQ(db->list_notes(a.id, {}).notes.size(), texts.size());
}

TEST_P(StoreTest, ATextWithANulCharacterIsNeverShortened) {
  auto a = db->create_user("a@x", "h");
  // The length is given because the constructor would otherwise stop at the NUL: 6 characters, the
  // NUL and 5 more make 12.
  const std::string body("before\0after", 12);
  auto notes = one_note("i1", "nul");
  notes[0].body = body;
  // Both outcomes pass, since PostgreSQL text cannot hold a NUL: the body comes back whole, or the
  // call throws and nothing is kept. A body cut at the NUL fails.
  try {
    auto saved = db->upsert_notes(a.id, notes, 1);
    EXPECT_EQ(saved.at(0).body, body);
  } catch (const std::exception&) {
    EXPECT_TRUE(db->list_notes(a.id, {}).notes.empty()) << "refused, so nothing was kept";
  }
}

TEST_P(StoreTest, ADatabaseNewerThanThisBuildIsRefused) {
  ASSERT_GE(db->schema_version(), 2);
  // Closed before the version is changed, so the store opened below reads the new number from the
  // database.
  db.reset();
  exec_raw(GetParam() == "sqlite" ? "PRAGMA user_version = 99"
                                  : "UPDATE schema_version SET version = 99");
  EXPECT_THROW(open(), store::StoreError);
}

// Several instances of the service on one database: each sees the others'
// writes, and the list's revision moves whoever wrote.
TEST_P(StoreTest, TwoStoresOnOneDatabaseSeeEachOthersWrites) {
  auto other = open();
  auto a = db->create_user("a@x", "h");
  // The first store made this account, so the conflict can be found just by asking the shared
  // database, not from anything the second store remembers.
  EXPECT_THROW(other->create_user("A@X", "h"), store::Conflict);
  other->add_token(a.id, "tok", 1);
  EXPECT_EQ(db->user_for_token("tok", 2, 1000)->id, a.id);
  auto before = db->library_revision(a.id);
  other->create_item(make_item(a.id, "i1"));
  EXPECT_NE(db->library_revision(a.id), before);
  EXPECT_EQ(db->processing_queue(a.id, 0).size(), 1u);
}

TEST_P(StoreTest, StoresOpenedTogetherOnAFreshDatabaseMigrateItOnce) {
  db.reset();
  // Sized before the threads start, so each thread writes to a slot of its own and the vector
  // never moves; no lock is needed.
  std::vector<std::unique_ptr<store::SqlStore>> opened(4);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (auto& slot : opened) {
    threads.emplace_back([&] {
      try {
        slot = open();
      } catch (const std::exception&) {
        // An exception that left the thread function would end the whole process, so it is caught
        // and counted, and the main thread does the asserting.
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_EQ(failures, 0);
  for (auto& s : opened) EXPECT_EQ(s->schema_version(), opened[0]->schema_version());
}

// Request threads outnumber the server's connections: they take turns, and
// every answer is the one its own question asked for.
TEST_P(StoreTest, ManyThreadsShareTheConnectionsAndEachGetsItsOwnAnswers) {
  constexpr int kThreads = 24;
  constexpr int kRounds = 40;
  std::vector<std::string> users;
  for (int t = 0; t < kThreads; ++t) {
    auto u = db->create_user("u" + std::to_string(t) + "@x", "h");
    db->add_token(u.id, "tok" + std::to_string(t), 1);
    db->create_item(make_item(u.id, "item" + std::to_string(t)));
    users.push_back(u.id);
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it. Each thread asks about its
    // own user and item, so an answer meant for another thread shows up as a mismatch.
    threads.emplace_back([&, t] {
      const std::string id = "item" + std::to_string(t);
      for (int r = 0; r < kRounds; ++r) {
        auto user = db->user_for_token("tok" + std::to_string(t), 2, 1000);
        if (!user || user->id != users[t]) ++wrong;
        auto it = db->update_item(users[t], id, "round " + std::to_string(r), std::nullopt, r);
        if (!it || it->title != "round " + std::to_string(r)) ++wrong;
        // Each round renames the item and so moves the revision on at least once. After round r, r
        // + 1 renames have been made, and a revision below r would mean a lost update.
        if (db->library_revision(users[t]) < r) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(db->get_item(users[t], "item" + std::to_string(t))->title,
              "round " + std::to_string(kRounds - 1));
  }
}

// ------------------------------------------------------------ the job queue

TEST_P(StoreTest, AnItemInProgressIsQueuedUntilItsFinalState) {
  auto a = db->create_user("a@x", "h");
  EXPECT_FALSE(db->job_waiting(0));
  db->create_item(make_item(a.id, "i1"));
  auto done = make_item(a.id, "i2");
  done.status = store::status::kComplete;
  db->create_item(done);  // nothing to run
  EXPECT_TRUE(db->job_waiting(0));
  // Arguments are the worker, the time now and the length of the lease: w1 holds the job from 0 to
  // 1000, so at time 10 it is neither waiting nor free to claim.
  auto claim = db->claim_job("w1", 0, 1000);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->item_id, "i1");
  EXPECT_EQ(claim->user_id, a.id);
  EXPECT_FALSE(db->job_waiting(10));
  EXPECT_FALSE(db->claim_job("w2", 10, 1000)) << "one job, one holder";
  EXPECT_TRUE(db->renew_job("i1", "w1", 2000));
  db->set_item_status("i1", store::status::kComplete, "", 20);
  EXPECT_FALSE(db->renew_job("i1", "w1", 3000)) << "a final state ends the job";
  // Enqueuing does nothing for an item in a final state, even long after any lease would have run
  // out.
  db->enqueue_job("i1", 30);
  EXPECT_FALSE(db->job_waiting(5000)) << "a finished item is not queued again";
}

TEST_P(StoreTest, ALeaseThatRunsOutLetsAnotherWorkerTakeTheJob) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "i1"));
  // The lease runs from 0 to 1000: at 999 the job is still held, at 1001 another worker may take
  // it.
  ASSERT_TRUE(db->claim_job("dead", 0, 1000));
  EXPECT_FALSE(db->claim_job("alive", 999, 1000));
  auto taken = db->claim_job("alive", 1001, 1000);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->item_id, "i1");
  EXPECT_FALSE(db->renew_job("i1", "dead", 5000)) << "the late owner learns it must stop";
  // Calls on a job name the worker, and one from a worker that no longer holds it changes nothing.
  db->finish_job("i1", "dead");
  EXPECT_TRUE(db->renew_job("i1", "alive", 5000)) << "nor can it end the new owner's job";
  db->release_job("i1", "alive");
  EXPECT_TRUE(db->claim_job("next", 1002, 1000)) << "released: free at once";
  db->finish_job("i1", "next");
  EXPECT_FALSE(db->job_waiting(100000));
  // Finishing the job removed it but left the item's status alone, so the item is still in
  // progress and may be queued again.
  db->enqueue_job("i1", 3);
  EXPECT_TRUE(db->job_waiting(0)) << "an item still in progress can be queued again";
}

// One account runs jobs on all the cluster's live workers but one; another
// account's later job goes first once that share is taken.
TEST_P(StoreTest, OneAccountNeverTakesEveryWorkerOfTheCluster) {
  struct Case {
    std::vector<int> instances;  // workers of each live instance
    int share;                   // jobs one account may run at once
  };
  // The share is the sum of all workers less one, but at least one: {2, 2} gives 4 - 1 = 3, while
  // {1} and no instances at all still give 1.
  const std::vector<Case> cases = {{{}, 1}, {{1}, 1}, {{2}, 1}, {{3}, 2}, {{2, 2}, 3}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    auto busy = db->create_user("busy" + std::to_string(n) + "@x", "h");
    auto other = db->create_user("other" + std::to_string(n) + "@x", "h");
    const std::int64_t t = 1'000'000 * (n + 1);  // earlier cases' leases have run out
    // These registrations last until t + 10000. The next case starts 1,000,000 later, so they no
    // longer count towards its workers.
    for (std::size_t i = 0; i < c.instances.size(); ++i) {
      db->register_workers("case" + std::to_string(n) + "-" + std::to_string(i), c.instances[i],
                           t + 10000);
    }
    // Six jobs are more than the largest share of 3, and all are older than the other account's
    // job. Going by age alone would hand out all six before it.
    for (int i = 0; i < 6; ++i) {
      auto it = make_item(busy.id, "b" + std::to_string(n) + "-" + std::to_string(i));
      it.created_at_ms = t + i;
      db->create_item(it);
    }
    auto late = make_item(other.id, "o" + std::to_string(n));
    late.created_at_ms = t + 100;
    db->create_item(late);
    // No job is finished, so each claim keeps counting as running until claim_job() returns
    // nothing. For {2, 2} that is three claims for the busy account, then one for the other, and
    // the loop ends with four.
    std::vector<std::string> order;
    while (auto claim = db->claim_job("w", t + 200, 5000)) order.push_back(claim->user_id);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(c.share + 1));
    EXPECT_EQ(std::count(order.begin(), order.end(), busy.id), c.share);
    EXPECT_EQ(order.back(), other.id);
    // Out of the next case's queue.
    db->set_item_status(late.id, store::status::kComplete, "", t);
    for (int i = 0; i < 6; ++i) {
      db->set_item_status("b" + std::to_string(n) + "-" + std::to_string(i),
                          store::status::kComplete, "", t);
    }
    ++n;
  }
}

// Workers of two instances claim at once: every job goes to exactly one of
// them, and no account runs more than its share even in the race.
TEST_P(StoreTest, ClaimsRacingFromTwoInstancesTakeEachJobOnce) {
  auto second = open();
  db->register_workers("one", 4, 100000);
  second->register_workers("two", 4, 100000);
  std::vector<std::string> users;
  for (int u = 0; u < 3; ++u) {
    users.push_back(db->create_user("u" + std::to_string(u) + "@x", "h").id);
    // Ten jobs for each of three accounts, against a share of 4 + 4 - 1 = 7. Since no claim is
    // finished, 21 of the 30 jobs are taken and 9 stay behind.
    for (int i = 0; i < 10; ++i) {
      db->create_item(make_item(users.back(), "j" + std::to_string(u) + "-" + std::to_string(i)));
    }
  }
  std::mutex m;
  std::vector<store::Store::JobClaim> claims;
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    workers.emplace_back([&, w] {
      // Odd workers go through the second store and even ones through the first, so the claims
      // race between instances as well as between threads.
      store::Store& via = w % 2 ? *second : *db;
      while (auto c = via.claim_job("w" + std::to_string(w), 50, 100000)) {
        // The claims vector is shared by all the threads. The lock covers just the push, so the
        // claims themselves still overlap.
        std::lock_guard lock(m);
        claims.push_back(*c);
      }
    });
  }
  for (auto& t : workers) t.join();
  std::set<std::string> items;
  std::map<std::string, int> per_user;
  for (const auto& c : claims) {
    // insert() reports false for an id already in the set, which is how a job given out twice is
    // found.
    EXPECT_TRUE(items.insert(c.item_id).second) << c.item_id << " claimed twice";
    ++per_user[c.user_id];
  }
  for (const auto& u : users) EXPECT_EQ(per_user[u], 7) << "all 8 live workers but one";
}

TEST_P(StoreTest, MigrationQueuesTheItemsAnOlderVersionLeftInProgress) {
  auto a = db->create_user("a@x", "h");
  db->create_item(make_item(a.id, "running"));
  auto done = make_item(a.id, "done");
  done.status = store::status::kComplete;
  db->create_item(done);
  db.reset();
  // Back to the schema before the queue, as an installation of then has it.
  exec_raw("DROP TABLE jobs; DROP TABLE instances; DROP TABLE upload_claims; DROP TABLE settings");
  // Dropping the tables is not enough: the recorded version decides which migration steps open()
  // runs, so it is set back to 2 as well.
  exec_raw(GetParam() == "sqlite" ? "PRAGMA user_version = 2"
                                  : "UPDATE schema_version SET version = 2");
  db = open();
  auto claim = db->claim_job("w", 0, 1000);
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->item_id, "running");
  // The finished item was passed over, so once "running" is claimed the queue has nothing more to
  // give.
  EXPECT_FALSE(db->claim_job("w", 0, 1000));
}

TEST_P(StoreTest, AnUploadKeyIsClaimedOnceAcrossInstances) {
  auto second = open();
  auto a = db->create_user("a@x", "h");
  EXPECT_TRUE(db->claim_upload_key("uploads/k1/f.pdf", 1));
  EXPECT_FALSE(second->claim_upload_key("uploads/k1/f.pdf", 2));
  db->release_upload_key("uploads/k1/f.pdf");
  EXPECT_TRUE(second->claim_upload_key("uploads/k1/f.pdf", 3)) << "a failed upload frees it";
  db->add_upload({"uploads/k1/f.pdf", a.id, "f.pdf", "application/pdf", 3, 4});
  // Releasing frees a key only while no upload is stored under it. After add_upload() the release
  // changes nothing, and the key stays taken.
  second->release_upload_key("uploads/k1/f.pdf");
  EXPECT_FALSE(db->claim_upload_key("uploads/k1/f.pdf", 5)) << "stored: the policy is spent";
}

TEST_P(StoreTest, TheFirstInstanceToStoreASharedSettingDecidesForAll) {
  auto second = open();
  // Returns the value in force: the caller's proposal if the name was still unset, otherwise what
  // was stored before. That is why the second store gets "first" back, while a different name
  // starts afresh.
  EXPECT_EQ(db->shared_setting("upload-signing-key", "first"), "first");
  EXPECT_EQ(second->shared_setting("upload-signing-key", "second"), "first");
  EXPECT_EQ(second->shared_setting("other", "second"), "second");
}

// The string is the value GetParam() is compared with, and the lambda also makes it the end of the
// test's name, so it has to stay plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// The two schema lists are kept by hand: at the newest version they must
// describe the same tables, column for column.
TEST(SchemaParity, BothEnginesHoldTheSameTablesAndColumns) {
  TempDir dir;
  auto sqlite_url = store::parse_store_url("sqlite:" + dir.path().string(), dir.path());
  auto postgres_url = store::parse_store_url(shared_pg_server().fresh_url(), dir.path());
  // Opening the stores runs the migrations. The plain connections further down then read what
  // these made.
  auto sqlite_store = store::open_store(sqlite_url);
  auto postgres_store = store::open_store(postgres_url);
  EXPECT_EQ(sqlite_store->schema_version(), postgres_store->schema_version());

  using Columns = std::set<std::string>;  // "table.column"
  Columns in_sqlite, in_postgres;
  store::sql::SqliteConnection lite(sqlite_url.sqlite_file);
  {
    // Joins each table with its own column list. SQLite's internal tables are left out, as they
    // have no counterpart on the other side.
    store::sql::Query s(lite,
                        "SELECT m.name || '.' || p.name FROM sqlite_master m, "
                        "pragma_table_info(m.name) p WHERE m.type = 'table' "
                        "AND m.name NOT LIKE 'sqlite_%'");
    while (s->step()) in_sqlite.insert(s->text(0));
  }
  store::sql::PostgresConnection pg(postgres_url.conninfo);
  {
    store::sql::Query s(pg,
                        "SELECT table_name || '.' || column_name FROM information_schema.columns "
                        "WHERE table_schema = current_schema() AND table_name <> 'schema_version'");
    while (s->step()) in_postgres.insert(s->text(0));
  }
  // Two empty sets would be equal, so this guards against a query that finds nothing. The
  // comparison covers table and column names, not types.
  EXPECT_FALSE(in_sqlite.empty());
  EXPECT_EQ(in_sqlite, in_postgres);
}

// ------------------------------------------------- moving an installation

// Fills a store with one of every kind of record; returns the account's id.
std::string fill_every_table(store::SqlStore& db) {
  auto u = db.create_user("Moving@Example.org", "argon-hash");
  store::ProfileUpdate p;
  p.first_name = std::optional<std::string>("Mo");
  db.update_profile(u.id, p);
  db.set_plan(u.id, {"{\"plan\":\"yearly\"}", "", "2027-06-01", true});
  db.add_token(u.id, "token-digest", 1000);
  // One item is carried through to a finished, listed conversion; the other stays in progress, so
  // the copy has both a library entry and a queued job to move.
  for (const std::string id : {"done", "running"}) {
    store::Item it;
    it.id = id;
    it.user_id = u.id;
    it.title = "Title of " + id;
    it.tags = {{"t", "#123456"}};
    it.created_at_ms = id == "done" ? 10 : 20;
    it.updated_at_ms = 30;
    it.source_url = "https://example.org/" + id;
    it.media_key = "media-" + id;
    db.create_item(it);
    store::Item ex;
    store::Chapter c;
    c.chapter_id = "c1";
    c.title = "One";
    c.word_count = 7;
    ex.chapters.push_back(c);
    db.set_item_extraction(id, ex, 40);
  }
  db.set_chapter_audio("done", "c1", true, store::audio_status::kComplete, 1234, 50);
  db.set_item_listed("done", true, 60);
  db.set_item_status("done", store::status::kComplete, "", 70);
  // "done" is already complete, so this claims "running" and leaves it leased until 80 + 100000 =
  // 100080.
  EXPECT_TRUE(db.claim_job("old-worker", 80, 100000));
  for (int i = 0; i < 3; ++i) {
    Note n;
    n.audio_conversion_id = "done";
    n.title = "note " + std::to_string(i);
    n.body = "body";
    db.upsert_notes(u.id, {n}, 100 + i);
  }
  db.add_survey(u.id, "{\"q\":1}", 200);
  db.add_upload({"uploads/abc/f.pdf", u.id, "f.pdf", "application/pdf", 3, 300});
  db.shared_setting("upload-signing-key", "the-key");
  return u.id;
}

TEST(CopyStore, AnInstallationMovesWholeBetweenEnginesEitherWay) {
  for (bool to_postgres : {true, false}) {
    SCOPED_TRACE(to_postgres ? "SQLite to PostgreSQL" : "PostgreSQL to SQLite");
    TempDir dir;
    auto lite = store::open_store(store::parse_store_url("sqlite:" + dir.path().string(), {}));
    auto pg = store::open_store(store::parse_store_url(shared_pg_server().fresh_url(), {}));
    // The references choose the direction, so the same checks serve both ways. Each turn has its
    // own folder and schema and starts with an empty target.
    store::SqlStore& from = to_postgres ? *lite : *pg;
    store::SqlStore& to = to_postgres ? *pg : *lite;
    const std::string user_id = fill_every_table(from);
    auto copied = from.copy_into(to);
    // copy_into() reports table names with row counts; the map makes them searchable by name. Two
    // chapters are expected, one for each item.
    std::map<std::string, std::int64_t> rows(copied.begin(), copied.end());
    EXPECT_EQ(rows["users"], 1);
    EXPECT_EQ(rows["chapters"], 2);
    EXPECT_EQ(rows["notes"], 3);

    // The account signs in with its old session, and its library is whole.
    auto user = to.user_for_token("token-digest", 2000, 1000000);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, user_id);
    EXPECT_EQ(user->password_hash, "argon-hash");
    EXPECT_EQ(user->first_name, "Mo");
    EXPECT_EQ(user->plan.next_payment_date, "2027-06-01");
    EXPECT_TRUE(to.find_user_by_email("moving@example.org"));
    auto listed = to.list_items(user_id);
    // The account has two items, but the one still running was not listed, and that must hold
    // after the move too.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "Title of done");
    EXPECT_EQ(listed[0].tags, from.list_items(user_id)[0].tags);
    EXPECT_EQ(listed[0].chapters.at(0).full_duration_ms, 1234);
    EXPECT_EQ(to.find_item_by_media_key("media-done")->id, "done");
    EXPECT_EQ(to.surveys(user_id), std::vector<std::string>{"{\"q\":1}"});
    EXPECT_TRUE(to.find_upload("uploads/abc/f.pdf"));
    // The stored key is returned and the new proposal ignored, so the setting came across with the
    // data.
    EXPECT_EQ(to.shared_setting("upload-signing-key", "a-new-key"), "the-key");

    // Notes keep their order, and a new one comes after them.
    Note later;
    later.audio_conversion_id = "done";
    later.title = "after the move";
    // The copied notes date from 100 to 102 and this one from 500, so it must come first and "note
    // 0" last. Adding it also shows that the target accepts new notes after rows were copied in.
    to.upsert_notes(user_id, {later}, 500);
    auto notes = to.list_notes(user_id, {}).notes;
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].title, "after the move");
    EXPECT_EQ(notes[3].title, "note 0");

    // The unfinished conversion is queued and free to take at once.
    auto claim = to.claim_job("new-worker", 90, 1000);
    // At time 90 the old worker's lease would have run until 100080, so a successful claim shows
    // that the lease was not carried over.
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->item_id, "running");

    // The target holds the rows of the first copy by now, and a store with data in it is refused.
    EXPECT_THROW(from.copy_into(to), store::StoreError) << "never into a store in use";
  }
}

// ------------------------------------------------------------- store URLs

TEST(StoreUrl, NamesTheEngineAndWhereItsDataIs) {
  struct Case {
    std::string url;
    store::StoreUrl::Kind kind;
    std::string where;  // the SQLite file, or the URL handed to the server's library
  };
  // An empty URL and a bare "sqlite:" fall back to the folder passed as second argument. Otherwise
  // the rest of the URL names the folder, a relative one is not joined to /data, and service.db is
  // added. PostgreSQL URLs pass through unchanged.
  const std::vector<Case> cases = {
      {"", store::StoreUrl::Kind::kSqlite, "/data/service.db"},
      {"sqlite:", store::StoreUrl::Kind::kSqlite, "/data/service.db"},
      {"sqlite:/srv/old", store::StoreUrl::Kind::kSqlite, "/srv/old/service.db"},
      {"sqlite:relative/dir", store::StoreUrl::Kind::kSqlite, "relative/dir/service.db"},
      {"postgresql://u:pw@db.internal:5433/sonvera", store::StoreUrl::Kind::kPostgres,
       "postgresql://u:pw@db.internal:5433/sonvera"},
      {"postgres:///sonvera?host=/run/postgresql", store::StoreUrl::Kind::kPostgres,
       "postgres:///sonvera?host=/run/postgresql"},
  };
  for (const auto& c : cases) {
    auto got = store::parse_store_url(c.url, "/data");
    EXPECT_EQ(got.kind, c.kind) << c.url;
    EXPECT_EQ(c.kind == store::StoreUrl::Kind::kSqlite ? got.sqlite_file.string() : got.conninfo,
              c.where)
        << c.url;
  }
}

TEST(StoreUrl, OtherNamesAreRefusedWithoutRepeatingThem) {
  for (const std::string url :
       {"mysql://u:secret@h/db", "postgresql:secret", "sqlite://secret", "secret", "SQLITE:"}) {
    try {
      store::parse_store_url(url, "/data");
      ADD_FAILURE() << url << " was accepted";
    } catch (const store::BadStoreUrl& e) {
      // A refused URL may hold a password, so the message must not quote any of it; the word
      // "secret" stands in those parts to show a leak.
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
  }
}

TEST(StoreUrl, PasswordsAreHiddenForLogs) {
  // The user part ends at the last @ before the host, so in u:p@ss:w@h the password is p@ss:w and
  // is hidden whole. In the query the key must match in full: passwordfile is a different setting
  // and stays readable.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"postgresql://u:pw@h/db", "postgresql://u:***@h/db"},
      {"postgresql://u@h/db", "postgresql://u@h/db"},
      {"postgresql://h/db?user=u&password=pw&sslmode=require",
       "postgresql://h/db?user=u&password=***&sslmode=require"},
      {"postgresql://u:p@ss:w@h:5432/db?password=x", "postgresql://u:***@h:5432/db?password=***"},
      {"postgresql:///db?host=/tmp&passwordfile=f", "postgresql:///db?host=/tmp&passwordfile=f"},
      {"sqlite:/srv/data", "sqlite:/srv/data"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(store::redact_store_url(url), shown) << url;
}

TEST(SqlText, NumberedParametersBecomeDollarsOutsideQuotes) {
  // The whole number is taken over, so ?12 becomes $12. Inside quotes nothing changes, and a
  // doubled quote as in 'it''s ?2' does not end the string, so that ?2 stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT a FROM t WHERE b = ?1 AND c = ?12", "SELECT a FROM t WHERE b = $1 AND c = $12"},
      {"WHERE s IN ('a?1', 'it''s ?2') AND x = ?3", "WHERE s IN ('a?1', 'it''s ?2') AND x = $3"},
      {"SELECT '?' || ?1", "SELECT '?' || $1"},
      {"no parameters", "no parameters"},
  };
  for (const auto& [sqlite, postgres] : cases) {
    EXPECT_EQ(store::sql::dollar_parameters(sqlite), postgres) << sqlite;
  }
}

}  // namespace
}  // namespace sonvera::test
