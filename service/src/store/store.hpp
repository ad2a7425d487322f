// The persistence interface. SqliteStore implements it; another database
// could implement the same calls. Every call is safe from any thread.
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
};

}  // namespace sonvera::store
