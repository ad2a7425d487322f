// The store's records as rows: the column lists every query selects, and
// readers from a statement's current row. Shared by every SQL engine.
#pragma once

#include <string>
#include <vector>

#include "store/records.hpp"
#include "store/sql.hpp"

namespace sonvera::store::rows {

inline constexpr const char* kUserColumns =
    "id, email, password_hash, created_at_ms, first_name, last_name, dob, voice, "
    "audio_note_capture, feed_key, plan_stripe, plan_revenue_cat, plan_next_payment, plan_active, "
    "library_rev";

inline constexpr const char* kItemColumns =
    "id, user_id, title, author, description, tags, status, error_reason, created_at_ms, "
    "updated_at_ms, source_url, upload_key, document_type, voice, language, word_count, "
    "num_pages, pdf_title, media_key, listed";

inline constexpr const char* kChapterColumns =
    "item_id, chapter_id, parent_id, position, title, level, word_count, estimated_audio_ms, "
    "preview_status, full_status, preview_duration_ms, full_duration_ms";

inline constexpr const char* kNoteColumns =
    "id, user_id, audio_conversion_id, title, body, created_at_ms, updated_at_ms, deleted_at_ms, "
    "chapter_id, chapter_audio_offset_ms, seq";

inline constexpr const char* kUploadColumns =
    "key, user_id, file_name, content_type, size, created_at_ms";

// Each reads the columns above from column `first` on.
User user(const sql::Statement& s, int first = 0);
Item item(const sql::Statement& s);
Chapter chapter(const sql::Statement& s);
Note note(const sql::Statement& s);
Upload upload(const sql::Statement& s);

std::string tags_to_json(const std::vector<Tag>& tags);
std::vector<Tag> tags_from_json(const std::string& text);

}  // namespace sonvera::store::rows
