// The persistence interface, implemented over SQLite and PostgreSQL alike.
// Every call is safe from any thread, and from several service instances
// sharing one database: what one instance must know of another's work (the
// job queue, upload claims, shared settings) lives here too.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/records.hpp"

namespace sonvera::store {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A write referred to a record the user does not own (or that does not exist).
class NotFound : public StoreError {
 public:
  using StoreError::StoreError;
};

class Conflict : public StoreError {
 public:
  using StoreError::StoreError;
};

class Store {
 public:
  virtual ~Store() = default;

  // Accounts.
  virtual User create_user(const std::string& email, const std::string& password_hash) = 0;
  virtual std::optional<User> find_user_by_email(const std::string& email) = 0;
  virtual std::optional<User> find_user(const std::string& user_id) = 0;
  virtual std::optional<User> find_user_by_feed_key(const std::string& feed_key) = 0;
  virtual std::vector<User> list_users() = 0;
  virtual void set_password(const std::string& user_id, const std::string& password_hash) = 0;
  virtual User update_profile(const std::string& user_id, const ProfileUpdate& update) = 0;
  virtual User update_preferences(const std::string& user_id, const PreferencesUpdate& update) = 0;
  virtual void set_plan(const std::string& user_id, const Plan& plan) = 0;
  // Removes the user and everything they own; returns what has files on disk
  // so the caller can remove them.
  struct DeletedUser {
    std::vector<std::string> item_ids;
    std::vector<std::string> upload_keys;
  };
  virtual DeletedUser delete_user(const std::string& user_id) = 0;

  // Sessions: tokens are stored as digests only.
  virtual void add_token(const std::string& user_id, const std::string& token_digest,
                         std::int64_t now_ms) = 0;
  // The token's user when the token is known and not older than max_idle_ms
  // since its last use; refreshes the last use.
  virtual std::optional<User> user_for_token(const std::string& token_digest, std::int64_t now_ms,
                                             std::int64_t max_idle_ms) = 0;

  // Library.
  virtual void create_item(const Item& item) = 0;
  virtual std::optional<Item> get_item(const std::string& user_id, const std::string& item_id) = 0;
  virtual std::optional<Item> get_item_any_user(const std::string& item_id) = 0;
  virtual std::optional<Item> find_item_by_media_key(const std::string& media_key) = 0;
  virtual std::vector<Item> list_items(const std::string& user_id) = 0;
  // Changes whenever anything in the user's library changes.
  virtual std::int64_t library_revision(const std::string& user_id) = 0;
  virtual std::vector<Item> processing_queue(const std::string& user_id,
                                             std::int64_t errors_since_ms) = 0;
  virtual std::optional<Item> update_item(const std::string& user_id, const std::string& item_id,
                                          const std::optional<std::string>& title,
                                          const std::optional<std::vector<Tag>>& tags,
                                          std::int64_t now_ms) = 0;
  // Returns the item as it was before removal.
  virtual std::optional<Item> delete_item(const std::string& user_id,
                                          const std::string& item_id) = 0;

  // Conversion jobs.
  virtual std::vector<std::string> items_in_progress() = 0;
  // Counts one more run of the item's job; returns the count (0: no such item).
  virtual int start_attempt(const std::string& item_id) = 0;
  virtual void reset_attempts(const std::string& item_id) = 0;
  virtual void set_item_status(const std::string& item_id, const std::string& status,
                               const std::string& error_reason, std::int64_t now_ms) = 0;
  // Records what extraction found and replaces the chapter list.
  virtual void set_item_extraction(const std::string& item_id, const Item& extracted,
                                   std::int64_t now_ms) = 0;
  virtual void set_chapter_audio(const std::string& item_id, const std::string& chapter_id,
                                 bool full, const std::string& audio_status,
                                 std::int64_t duration_ms, std::int64_t now_ms) = 0;
  virtual void set_item_listed(const std::string& item_id, bool listed, std::int64_t now_ms) = 0;

  // Notes.
  virtual NotesPage list_notes(const std::string& user_id, const NoteQuery& query) = 0;
  // Creates notes without id, updates notes with one; all or nothing.
  // Throws NotFound when an id is not one of the user's notes.
  virtual std::vector<Note> upsert_notes(const std::string& user_id, std::vector<Note> notes,
                                         std::int64_t now_ms) = 0;
  virtual bool delete_note(const std::string& user_id, const std::string& note_id,
                           std::int64_t now_ms) = 0;

  // Everything else the user sends us.
  virtual void add_survey(const std::string& user_id, const std::string& json_text,
                          std::int64_t now_ms) = 0;
  virtual std::vector<std::string> surveys(const std::string& user_id) = 0;

  // Signed uploads.
  virtual void add_upload(const Upload& upload) = 0;
  virtual std::optional<Upload> find_upload(const std::string& key) = 0;
  // An upload key being received: true for the first caller of any instance
  // while the key is neither claimed nor stored. A policy is single-use.
  virtual bool claim_upload_key(const std::string& key, std::int64_t now_ms) = 0;
  virtual void release_upload_key(const std::string& key) = 0;

  // Settings every instance shares (the upload-signing key): the stored
  // value, or `value_if_unset` stored now when there is none. When several
  // instances ask at once, the first to store decides for all.
  virtual std::string shared_setting(const std::string& name,
                                     const std::string& value_if_unset) = 0;

  // The job queue. An item in progress has a job from create_item on, until
  // set_item_status gives it a final state. Workers take jobs under a lease
  // that they renew while they work; a lease that runs out (its instance
  // died) lets any worker take the job again.
  struct JobClaim {
    std::string item_id;
    std::string user_id;
  };
  // Puts an item in progress back in the queue (no-op when it is queued).
  virtual void enqueue_job(const std::string& item_id, std::int64_t now_ms) = 0;
  // An instance announces its workers until `until_ms`; the cluster's live
  // workers bound what one account may run at once (all but one of them).
  virtual void register_workers(const std::string& instance_id, int workers,
                                std::int64_t until_ms) = 0;
  // Cheap enough to poll: true when some job could be taken now.
  virtual bool job_waiting(std::int64_t now_ms) = 0;
  // The oldest job free to take whose account is below its share, leased
  // to `owner` until now_ms + lease_ms.
  virtual std::optional<JobClaim> claim_job(const std::string& owner, std::int64_t now_ms,
                                            std::int64_t lease_ms) = 0;
  // The item's own job, when it is free: for running one job at once.
  virtual bool claim_this_job(const std::string& item_id, const std::string& owner,
                              std::int64_t now_ms, std::int64_t lease_ms) = 0;
  // False when the lease is no longer the owner's (it ran out and another
  // worker took the job, or the job is gone): the owner must stop.
  virtual bool renew_job(const std::string& item_id, const std::string& owner,
                         std::int64_t until_ms) = 0;
  // The owner is done with the job (finished or failed for good).
  virtual void finish_job(const std::string& item_id, const std::string& owner) = 0;
  // The owner stops without finishing (a clean stop): free to take at once.
  virtual void release_job(const std::string& item_id, const std::string& owner) = 0;
};

}  // namespace sonvera::store
