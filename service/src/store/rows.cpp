/*
 * Maps the current row of a statement to the store's records, and item tags to and from JSON text.
 * Columns are read by position, never by name, so a query's column list must match the order used
 * here, and a change to one needs the same change to the other. The statement must already stand
 * on a row.
 */
#include "store/rows.hpp"

#include <nlohmann/json.hpp>

namespace sonvera::store {

// Finished, deleted and failed states give false, as does any unknown text; the comparison is
// case-sensitive.
bool status::in_progress(const std::string& s) {
  return s == kInitializing || s == kDownloaded || s == kExtracted || s == kIncomplete;
}

}  // namespace sonvera::store

namespace sonvera::store::rows {

// Reads 15 columns in a row from `first`, so a query may put other columns ahead of them: with
// first = 2, the id is column 2 and library_rev column 16. Each c++ moves to the next column, so
// the order of these lines is the column order.
User user(const sql::Statement& s, int first) {
  User u;
  int c = first;
  u.id = s.text(c++);
  u.email = s.text(c++);
  u.password_hash = s.text(c++);
  u.created_at_ms = s.integer(c++);
  u.first_name = s.opt_text(c++);
  u.last_name = s.opt_text(c++);
  u.dob = s.opt_text(c++);
  u.voice = s.text(c++);
  u.audio_note_capture = s.opt_text(c++);
  u.feed_key = s.text(c++);
  u.plan.stripe_json = s.text(c++);
  u.plan.revenue_cat_json = s.text(c++);
  u.plan.next_payment_date = s.text(c++);
  u.plan.active = s.integer(c++) != 0;
  u.library_rev = s.integer(c++);
  return u;
}

// Expects 20 columns, 0 to 19. The chapters are not part of the row and stay empty for the caller
// to fill.
Item item(const sql::Statement& s) {
  Item it;
  it.id = s.text(0);
  it.user_id = s.text(1);
  it.title = s.opt_text(2);
  it.author = s.opt_text(3);
  it.description = s.opt_text(4);
  it.tags = tags_from_json(s.text(5));
  it.status = s.text(6);
  it.error_reason = s.text(7);
  it.created_at_ms = s.integer(8);
  it.updated_at_ms = s.integer(9);
  it.source_url = s.text(10);
  it.upload_key = s.text(11);
  it.document_type = s.opt_text(12);
  it.voice = s.text(13);
  it.language = s.opt_text(14);
  it.word_count = s.opt_integer(15);
  it.num_pages = static_cast<int>(s.integer(16));
  it.pdf_title = s.text(17);
  it.media_key = s.text(18);
  it.listed = s.integer(19) != 0;
  return it;
}

// Column 0 is left unread, so a query has to select one column ahead of chapter_id.
Chapter chapter(const sql::Statement& s) {
  Chapter c;
  c.chapter_id = s.text(1);
  c.parent_id = s.text(2);
  c.position = static_cast<int>(s.integer(3));
  c.title = s.text(4);
  c.level = static_cast<int>(s.integer(5));
  c.word_count = s.integer(6);
  c.estimated_audio_ms = s.integer(7);
  c.preview_status = s.text(8);
  c.full_status = s.text(9);
  c.preview_duration_ms = s.integer(10);
  c.full_duration_ms = s.integer(11);
  return c;
}

// Ten columns in the order of Note's fields. Those read through the opt_ calls may have no value,
// as deleted_at_ms does for a note that was not deleted.
Note note(const sql::Statement& s) {
  Note n;
  n.id = s.text(0);
  n.user_id = s.text(1);
  n.audio_conversion_id = s.text(2);
  n.title = s.text(3);
  n.body = s.text(4);
  n.created_at_ms = s.integer(5);
  n.updated_at_ms = s.integer(6);
  n.deleted_at_ms = s.opt_integer(7);
  n.chapter_id = s.opt_text(8);
  n.chapter_audio_offset_ms = s.opt_integer(9);
  return n;
}

Upload upload(const sql::Statement& s) {
  Upload u;
  u.key = s.text(0);
  u.user_id = s.text(1);
  u.file_name = s.text(2);
  u.content_type = s.text(3);
  u.size = s.integer(4);
  u.created_at_ms = s.integer(5);
  return u;
}

std::string tags_to_json(const std::vector<Tag>& tags) {
  // Starting from an explicit array makes an empty list "[]"; a default json value would be
  // written as "null".
  nlohmann::json arr = nlohmann::json::array();
  for (const auto& t : tags) arr.push_back({{"label", t.label}, {"color", t.color}});
  return arr.dump();
}

std::vector<Tag> tags_from_json(const std::string& text) {
  std::vector<Tag> tags;
  // With exceptions off, malformed text gives a discarded value, which is not an array, so it
  // reads as no tags, as empty text does.
  auto arr = nlohmann::json::parse(text, nullptr, false);
  if (!arr.is_array()) return tags;
  for (const auto& t : arr) {
    // A tag lacking either key gets an empty string for it.
    tags.push_back({t.value("label", std::string()), t.value("color", std::string())});
  }
  return tags;
}

}  // namespace sonvera::store::rows
