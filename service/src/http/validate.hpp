// Request bodies → the records the store takes. Pure functions: they look at
// the JSON only and throw InvalidInput with the text the caller is shown.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.hpp"

namespace sonvera::http {

class InvalidInput : public std::runtime_error {
 public:
  explicit InvalidInput(const std::string& reason, std::string type = "BAD_REQUEST")
      : std::runtime_error(reason), type_(std::move(type)) {}
  const std::string& type() const noexcept { return type_; }

 private:
  std::string type_;
};

using Json = nlohmann::json;

// No request of the protocol nests deeper than a few levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Tags on one item, and notes in one upsert.
inline constexpr std::size_t kMaxTags = 100;
inline constexpr std::size_t kMaxNotesPerSave = 500;

// Deepest nesting of arrays and objects in JSON text (brackets inside
// strings do not count); the text need not be valid.
std::size_t nesting_depth(std::string_view text);

// A request body: empty means {}, otherwise a JSON object nested at most
// kMaxJsonDepth deep.
Json parse_object(std::string_view body);

// Field readers shared by the validators below (and by new ones).
std::string require_string(const Json& obj, const char* name, std::size_t max_len,
                           bool allow_empty = false);
std::optional<std::string> optional_string(const Json& obj, const char* name, std::size_t max_len);
// The member `name`, which must be an object.
const Json& require_object(const Json& obj, const char* name);

bool is_date(const std::string& s);   // YYYY-MM-DD
bool is_color(const std::string& s);  // #RRGGBB

struct Credentials {
  std::string email;
  std::string password;
};
Credentials credentials(const Json& body);

// `today` is the current UTC date (YYYY-MM-DD): a birth date must be a real
// calendar day from 1900-01-01 up to it.
store::ProfileUpdate profile_update(const Json& body, const std::string& today);
store::PreferencesUpdate preferences_update(const Json& body);
// The cancellation survey's answers (the "data" object), checked.
const Json& cancel_survey(const Json& body);

std::string upload_file_name(const Json& body);
std::string convert_url(const Json& body);
std::string item_id_to_delete(const Json& body);

struct ItemChanges {
  std::optional<std::string> title;
  std::optional<std::vector<store::Tag>> tags;  // duplicates dropped, order kept
};
ItemChanges item_changes(const Json& body);

// The notes of an upsert, as sent; whether their items exist is the caller's check.
std::vector<store::Note> notes_to_save(const Json& body);

// Query parameters of the notes list (the first value of each name counts).
using Params = std::multimap<std::string, std::string>;
store::NoteQuery notes_query(const Params& params);

}  // namespace sonvera::http
