// The store over any SQL engine behind sql::Connection: the same statements,
// the same behaviour, whichever database holds the data. SqliteStore and
// PostgresStore choose the engine, its few SQL differences and its schema.
#pragma once

#include <memory>

#include "store/sql.hpp"
#include "store/store.hpp"

namespace sonvera::store {

// The few places where the engines' SQL differs.
struct Dialect {
  // Compares the column email with ?1 ignoring ASCII case.
  const char* email_is;
  // Makes an INSERT into users do nothing when the e-mail address is taken.
  const char* on_email_conflict;
  // Run first in a job claim's transaction so claims take turns across
  // connections (empty where the transaction's write lock already does).
  const char* serialize_claims;
  // Ends the claim's choice of a job row: skip rows other claims hold.
  const char* skip_locked;
  // The columns of table ?1, in their order.
  const char* columns_of_table;
  // Run after rows were copied in with their own ids, so ids made later
  // continue after them (empty where the engine does that by itself).
  const char* after_copy;
};

class SqlStore : public Store {
 public:
  int schema_version();

  // Copies every record of this store into `target`, an empty store at the
  // same schema version of any engine, in one transaction there: accounts
  // keep their passwords and sessions, the library its ids and revisions,
  // notes their order. Returns the rows copied per table. Throws StoreError
  // when the target holds accounts already or the versions differ.
  std::vector<std::pair<std::string, std::int64_t>> copy_into(SqlStore& target);

  User create_user(const std::string& email, const std::string& password_hash) override;
  std::optional<User> find_user_by_email(const std::string& email) override;
  std::optional<User> find_user(const std::string& user_id) override;
  std::optional<User> find_user_by_feed_key(const std::string& feed_key) override;
  std::vector<User> list_users() override;
  void set_password(const std::string& user_id, const std::string& password_hash) override;
  User update_profile(const std::string& user_id, const ProfileUpdate& update) override;
  User update_preferences(const std::string& user_id, const PreferencesUpdate& update) override;
  void set_plan(const std::string& user_id, const Plan& plan) override;
  DeletedUser delete_user(const std::string& user_id) override;

  void add_token(const std::string& user_id, const std::string& token_digest,
                 std::int64_t now_ms) override;
  std::optional<User> user_for_token(const std::string& token_digest, std::int64_t now_ms,
                                     std::int64_t max_idle_ms) override;

  void create_item(const Item& item) override;
  std::optional<Item> get_item(const std::string& user_id, const std::string& item_id) override;
  std::optional<Item> get_item_any_user(const std::string& item_id) override;
  std::optional<Item> find_item_by_media_key(const std::string& media_key) override;
  std::vector<Item> list_items(const std::string& user_id) override;
  std::int64_t library_revision(const std::string& user_id) override;
  std::vector<Item> processing_queue(const std::string& user_id,
                                     std::int64_t errors_since_ms) override;
  std::optional<Item> update_item(const std::string& user_id, const std::string& item_id,
                                  const std::optional<std::string>& title,
                                  const std::optional<std::vector<Tag>>& tags,
                                  std::int64_t now_ms) override;
  std::optional<Item> delete_item(const std::string& user_id, const std::string& item_id) override;

  std::vector<std::string> items_in_progress() override;
  int start_attempt(const std::string& item_id) override;
  void reset_attempts(const std::string& item_id) override;
  void set_item_status(const std::string& item_id, const std::string& status,
                       const std::string& error_reason, std::int64_t now_ms) override;
  void set_item_extraction(const std::string& item_id, const Item& extracted,
                           std::int64_t now_ms) override;
  void set_chapter_audio(const std::string& item_id, const std::string& chapter_id, bool full,
                         const std::string& audio_status, std::int64_t duration_ms,
                         std::int64_t now_ms) override;
  void set_item_listed(const std::string& item_id, bool listed, std::int64_t now_ms) override;

  NotesPage list_notes(const std::string& user_id, const NoteQuery& query) override;
  std::vector<Note> upsert_notes(const std::string& user_id, std::vector<Note> notes,
                                 std::int64_t now_ms) override;
  bool delete_note(const std::string& user_id, const std::string& note_id,
                   std::int64_t now_ms) override;

  void add_survey(const std::string& user_id, const std::string& json_text,
                  std::int64_t now_ms) override;
  std::vector<std::string> surveys(const std::string& user_id) override;

  void add_upload(const Upload& upload) override;
  std::optional<Upload> find_upload(const std::string& key) override;
  bool claim_upload_key(const std::string& key, std::int64_t now_ms) override;
  void release_upload_key(const std::string& key) override;

  std::string shared_setting(const std::string& name, const std::string& value_if_unset) override;

  void enqueue_job(const std::string& item_id, std::int64_t now_ms) override;
  void register_workers(const std::string& instance_id, int workers,
                        std::int64_t until_ms) override;
  bool job_waiting(std::int64_t now_ms) override;
  std::optional<JobClaim> claim_job(const std::string& owner, std::int64_t now_ms,
                                    std::int64_t lease_ms) override;
  bool claim_this_job(const std::string& item_id, const std::string& owner, std::int64_t now_ms,
                      std::int64_t lease_ms) override;
  bool renew_job(const std::string& item_id, const std::string& owner,
                 std::int64_t until_ms) override;
  void finish_job(const std::string& item_id, const std::string& owner) override;
  void release_job(const std::string& item_id, const std::string& owner) override;

 protected:
  using Migrate = void (*)(sql::Connection&);
  using Version = int (*)(sql::Connection&);
  // Runs the engine's migrations on one connection of the pool.
  SqlStore(std::unique_ptr<sql::Pool> pool, Dialect dialect, Migrate migrate, Version version);

 private:
  std::unique_ptr<sql::Pool> pool_;
  Dialect dialect_;
  Version version_;
};

}  // namespace sonvera::store
