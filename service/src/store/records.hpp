// Plain records kept by the store. They mirror what the service persists, not
// the wire format; the HTTP layer maps them to the protocol's records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonvera::store {

// Conversion states as the client compares them (case included).
namespace status {
inline constexpr const char* kInitializing = "initializing";
inline constexpr const char* kDownloaded = "downloadedPDF";
inline constexpr const char* kExtracted = "completedExtraction";
inline constexpr const char* kIncomplete = "incomplete";
inline constexpr const char* kComplete = "complete";
inline constexpr const char* kDeleted = "deleted";
inline constexpr const char* kError = "Error";
bool in_progress(const std::string& s);
}  // namespace status

// States of one chapter's preview or full narration.
namespace audio_status {
inline constexpr const char* kPending = "pending";
inline constexpr const char* kProcessing = "processing";
inline constexpr const char* kComplete = "complete";
inline constexpr const char* kError = "error";
}  // namespace audio_status

struct Plan {
  // JSON text of the subscription records; empty = none.
  std::string stripe_json;
  std::string revenue_cat_json;
  std::string next_payment_date;  // "YYYY-MM-DD" or empty
  bool active = true;
};

struct User {
  std::string id;
  std::string email;
  std::string password_hash;
  std::int64_t created_at_ms = 0;
  std::optional<std::string> first_name;
  std::optional<std::string> last_name;
  std::optional<std::string> dob;
  std::string voice = "WILL";
  std::optional<std::string> audio_note_capture;
  std::string feed_key;  // unguessable path segment of the podcast feed
  Plan plan;
  // The library's revision when the record was read (see library_revision):
  // the sign-in lookup brings it along, so an unchanged list costs one query.
  std::int64_t library_rev = 0;
};

struct ProfileUpdate {
  // Outer optional: field present in the update; inner: null clears it.
  std::optional<std::optional<std::string>> first_name;
  std::optional<std::optional<std::string>> last_name;
  std::optional<std::optional<std::string>> dob;
};

struct PreferencesUpdate {
  std::optional<std::string> voice;
  std::optional<std::string> audio_note_capture;
};

struct Tag {
  std::string label;
  std::string color;
  bool operator==(const Tag&) const = default;
};

struct Chapter {
  std::string chapter_id;
  std::string parent_id;  // empty for top-level chapters
  int position = 0;       // index in the depth-first order
  std::string title;
  int level = 1;
  std::int64_t word_count = 0;
  std::int64_t estimated_audio_ms = 0;
  std::string preview_status = audio_status::kPending;
  std::string full_status = audio_status::kPending;
  std::int64_t preview_duration_ms = 0;
  std::int64_t full_duration_ms = 0;
};

struct Item {
  std::string id;  // the conversion id
  std::string user_id;
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> description;
  std::vector<Tag> tags;
  std::string status = status::kInitializing;
  std::string error_reason;  // why a conversion failed, worded for its owner
  std::int64_t created_at_ms = 0;
  std::int64_t updated_at_ms = 0;
  std::string source_url;  // what the user asked to convert
  std::string upload_key;  // set when the source is a stored upload
  std::optional<std::string> document_type;
  std::string voice = "WILL";
  std::optional<std::string> language;
  std::optional<std::int64_t> word_count;
  int num_pages = 0;
  std::string pdf_title;
  std::string media_key;          // unguessable path segment of the item's audio
  bool listed = false;            // shown in the library (playable at least as previews)
  std::vector<Chapter> chapters;  // depth-first order
};

struct Note {
  std::string id;
  std::string user_id;
  std::string audio_conversion_id;
  std::string title;
  std::string body;
  std::int64_t created_at_ms = 0;
  std::int64_t updated_at_ms = 0;
  std::optional<std::int64_t> deleted_at_ms;
  std::optional<std::string> chapter_id;
  std::optional<std::int64_t> chapter_audio_offset_ms;
};

struct NoteQuery {
  std::optional<std::string> audio_conversion_id;
  std::optional<std::string> cursor_id;
  bool include_deleted = false;
  int limit = 50;
};

struct NotesPage {
  std::vector<Note> notes;
  std::optional<std::string> next_cursor;
};

struct Upload {
  std::string key;
  std::string user_id;
  std::string file_name;
  std::string content_type;
  std::int64_t size = 0;
  std::int64_t created_at_ms = 0;
};

}  // namespace sonvera::store
