/*
 * Turns request bodies and query parameters into typed values for the store, or throws
 * InvalidInput with a text meant for the client. Bodies pass through parse_object first, which
 * guarantees an object; the functions for single requests then build on the small field readers
 * such as require_string and optional_string. Each works through its whole input before returning,
 * so a caller gets a complete value or an exception, never part of a request. No state is kept
 * between calls.
 */
#include "http/validate.hpp"

#include <algorithm>
#include <regex>

#include "model/text.hpp"
#include "model/voices.hpp"
#include "util/text.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

std::string field(const char* name) { return std::string("The field \"") + name + "\""; }

// Absent gives nullopt and present but empty gives an empty string; notes_query treats the two
// differently.
std::optional<std::string> param(const Params& params, const char* name) {
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// Counts brackets in one pass without parsing, so parse_object can refuse a body before building
// anything from it. Brackets inside strings do not count: {"a":[1,"]"]} gives 2. The text need not
// be valid JSON.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The depth is raised before it is compared, so a single pair of brackets counts as 1.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Reached only above 0: depth is unsigned, and a stray closing bracket would otherwise wrap
      // it to a huge number.
      --depth;
    }
  }
  return deepest;
}

Json parse_object(std::string_view body) {
  // Requests without a body count as an empty object, so a missing field is reported by name
  // instead of as broken JSON.
  if (body.empty()) return Json::object();
  // Deep nesting costs stack wherever the value is walked or written again.
  if (nesting_depth(body) > kMaxJsonDepth) {
    throw InvalidInput("The request body is nested too deeply.", "INVALID_JSON");
  }
  // With exceptions turned off, the parser marks a failure as a discarded value, which the next
  // line checks.
  Json j = Json::parse(body, nullptr, false);
  if (j.is_discarded()) throw InvalidInput("The request body is not valid JSON.", "INVALID_JSON");
  if (!j.is_object()) throw InvalidInput("The request body must be a JSON object.");
  return j;
}

// A missing field, a null and a value of another type all get the same refusal. max_len counts
// bytes, not characters, so callers that promise characters must count them as item_changes does.
std::string require_string(const Json& obj, const char* name, std::size_t max_len,
                           bool allow_empty) {
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) throw InvalidInput(field(name) + " must be text.");
  std::string v = it->get<std::string>();
  if (!allow_empty && v.empty()) throw InvalidInput(field(name) + " must not be empty.");
  if (v.size() > max_len) throw InvalidInput(field(name) + " is too long.");
  return v;
}

std::optional<std::string> optional_string(const Json& obj, const char* name, std::size_t max_len) {
  auto it = obj.find(name);
  // Null means the same as absent. An empty string is a value and comes back as one.
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return require_string(obj, name, max_len, true);
}

// Returns a reference into obj, so obj must outlive its use.
const Json& require_object(const Json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_object()) throw InvalidInput(field(name) + " must be an object.");
  return *it;
}

// Checks the shape only: 2024-13-45 passes here and is caught by util::parse_date. The pattern is
// compiled once, on the first call.
bool is_date(const std::string& s) {
  static const std::regex re(R"(\d{4}-\d{2}-\d{2})");
  return std::regex_match(s, re);
}

bool is_color(const std::string& s) {
  static const std::regex re(R"(#[0-9A-Fa-f]{6})");
  return std::regex_match(s, re);
}

Credentials credentials(const Json& body) {
  Credentials c;
  c.email = require_string(body, "email", 320);
  c.password = require_string(body, "password", 1024);
  return c;
}

namespace {

// Year-month-day texts compare in calendar order, so the range check works on the text.
std::optional<std::string> birth_date_problem(const std::string& dob, const std::string& today) {
  // The shape must be checked first, since the text comparisons below hold only for four, two and
  // two digits. "1899-12-31" then sorts before "1900-01-01" at its second digit. The caller must
  // write today in the same form.
  if (!is_date(dob)) {
    return "The date of birth must be written year-month-day, for example 1990-04-27.";
  }
  if (!util::parse_date(dob)) return "The date of birth " + dob + " is not a calendar date.";
  if (dob < "1900-01-01") return "The date of birth cannot be before 1900-01-01.";
  if (dob > today) return "The date of birth cannot be later than today.";
  return std::nullopt;
}

}  // namespace

store::ProfileUpdate profile_update(const Json& body, const std::string& today) {
  store::ProfileUpdate upd;
  // One unknown or badly typed field refuses the whole update, so nothing is saved in part.
  for (const auto& [key, value] : require_object(body, "updates").items()) {
    if (!value.is_null() && !value.is_string()) {
      throw InvalidInput("The profile field \"" + key + "\" must be text.");
    }
    std::optional<std::string> v =
        value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
    if (key == "first_name" || key == "last_name") {
      if (v && v->size() > 80) throw InvalidInput("Names are limited to 80 characters.");
      (key == "first_name" ? upd.first_name : upd.last_name) = v;
    } else if (key == "dob") {
      // A null or empty date skips the calendar checks and is passed on as it is.
      if (v && !v->empty()) {
        if (auto problem = birth_date_problem(*v, today)) throw InvalidInput(*problem);
      }
      upd.dob = v;
    } else {
      throw InvalidInput("The profile has no field \"" + key + "\".");
    }
  }
  return upd;
}

// Unlike in the profile, null is refused for both fields. The voice must be a name the model
// knows, and it is stored as the client wrote it.
store::PreferencesUpdate preferences_update(const Json& body) {
  store::PreferencesUpdate upd;
  for (const auto& [key, value] : require_object(body, "updates").items()) {
    if (key == "voice") {
      if (!value.is_string() || !model::voice_from_name(value.get<std::string>())) {
        throw InvalidInput("Unknown voice.");
      }
      upd.voice = value.get<std::string>();
    } else if (key == "audio_note_capture") {
      if (!value.is_string() ||
          (value.get<std::string>() != "sentence" && value.get<std::string>() != "paragraph")) {
        throw InvalidInput("The note capture must be \"sentence\" or \"paragraph\".");
      }
      upd.audio_note_capture = value.get<std::string>();
    } else {
      throw InvalidInput("The preferences have no field \"" + key + "\".");
    }
  }
  return upd;
}

// Returns the "data" object inside body, not a copy, so body must outlive it. Fields not named
// here pass unchecked.
const Json& cancel_survey(const Json& body) {
  const Json& d = require_object(body, "data");
  for (const char* f : {"email", "user_cancel_reason", "user_liked_features"}) {
    // contains() has to come first: looking up a missing key in a constant object is undefined in
    // this JSON library. The field may be absent, but a null is refused.
    if (d.contains(f) && !d[f].is_string()) throw InvalidInput(field(f) + " must be text.");
  }
  if (d.contains("is_user_deleted") && !d["is_user_deleted"].is_boolean()) {
    throw InvalidInput("The field \"is_user_deleted\" must be true or false.");
  }
  return d;
}

std::string upload_file_name(const Json& body) { return require_string(body, "filename", 1024); }

std::string convert_url(const Json& body) { return require_string(body, "url", 4096); }

std::string item_id_to_delete(const Json& body) {
  return require_string(body, "audioConversionId", 200);
}

// A field the client leaves out stays unset in the result, which differs from sending it empty: an
// empty title or an empty tag list counts as a change.
ItemChanges item_changes(const Json& body) {
  ItemChanges ch;
  if (body.contains("title")) {
    // A character takes up to four bytes in UTF-8, so this first limit never refuses a title of
    // allowed length. The count after it applies the real limit in characters.
    ch.title = require_string(body, "title", 4 * model::kMaxTitleChars, true);
    if (util::utf8_length(*ch.title) > model::kMaxTitleChars)
      throw InvalidInput("Titles are limited to " + std::to_string(model::kMaxTitleChars) +
                         " characters.");
  }
  if (!body.contains("tags")) return ch;
  const Json& arr = body["tags"];
  // The limit applies to the list as sent, before repeated tags are dropped.
  if (!arr.is_array() || arr.size() > kMaxTags) {
    throw InvalidInput("The field \"tags\" must be a list of at most " + std::to_string(kMaxTags) +
                       " tags.");
  }
  // Marks the tags as given even when the list is empty.
  ch.tags.emplace();
  for (const auto& t : arr) {
    if (!t.is_object()) throw InvalidInput("Each tag must be an object.");
    // Seven bytes is the full length of #RRGGBB, so longer texts are refused before the pattern is
    // tried.
    store::Tag tag{require_string(t, "label", 100), require_string(t, "color", 7)};
    if (!is_color(tag.color)) throw InvalidInput("Tag colours are written #RRGGBB.");
    // Repeated tags are dropped without an error, and the first one keeps its place.
    if (std::find(ch.tags->begin(), ch.tags->end(), tag) == ch.tags->end()) {
      ch.tags->push_back(tag);
    }
  }
  return ch;
}

namespace {

// A client's number becomes an integer only inside the range an integer
// holds: a cast from a double out of range is undefined.
std::int64_t milliseconds(const Json& value, const std::string& refusal) {
  constexpr double kMax = 1e12;  // some 31 years of audio
  // The refusal is a sentence without its end: it closes with a full stop for a wrong type and
  // with the range for a number outside it.
  if (!value.is_number()) throw InvalidInput(refusal + ".");
  const double v = value.get<double>();
  // Asking whether the value is inside, and negating that, also refuses a NaN, for which every
  // comparison is false.
  if (!(v >= 0 && v <= kMax)) throw InvalidInput(refusal + " from 0 to 1000000000000.");
  // Fractions are cut off: 1500.9 becomes 1500.
  return static_cast<std::int64_t>(v);
}

}  // namespace

// One bad note refuses the whole list. Only audio_conversion_id is required, and whether that item
// belongs to the user is checked by the route, not here.
std::vector<store::Note> notes_to_save(const Json& body) {
  auto it = body.find("notes");
  if (it == body.end() || !it->is_array() || it->size() > kMaxNotesPerSave) {
    throw InvalidInput("The field \"notes\" must be a list of at most " +
                       std::to_string(kMaxNotesPerSave) + " notes.");
  }
  std::vector<store::Note> notes;
  for (const auto& n : *it) {
    if (!n.is_object()) throw InvalidInput("Each note must be an object.");
    store::Note note;
    // A missing id, title or body becomes an empty string, so the store cannot tell it from one
    // sent empty. chapter_id stays optional and keeps the difference.
    note.id = optional_string(n, "id", 200).value_or("");
    note.audio_conversion_id = require_string(n, "audio_conversion_id", 200);
    note.title = optional_string(n, "title", 1000).value_or("");
    note.body = optional_string(n, "body", 200000).value_or("");
    note.chapter_id = optional_string(n, "chapter_id", 200);
    // A null offset counts as absent and leaves the note's field as it was built.
    if (n.contains("chapter_audio_offset_ms") && !n["chapter_audio_offset_ms"].is_null()) {
      note.chapter_audio_offset_ms =
          milliseconds(n["chapter_audio_offset_ms"], "chapter_audio_offset_ms must be a number");
    }
    notes.push_back(std::move(note));
  }
  return notes;
}

store::NoteQuery notes_query(const Params& params) {
  store::NoteQuery q;
  q.audio_conversion_id = param(params, "audio_conversion_id");
  // An empty cursor_id counts as none, so a client may always send the parameter, also for its
  // first page.
  if (auto cursor = param(params, "cursor_id"); cursor && !cursor->empty()) q.cursor_id = cursor;
  // Only the two exact words are accepted. Without the parameter the default of NoteQuery stands,
  // as it does for limit.
  if (auto v = param(params, "include_deleted")) {
    if (*v != "true" && *v != "false") {
      throw InvalidInput("include_deleted must be \"true\" or \"false\".");
    }
    q.include_deleted = *v == "true";
  }
  if (auto v = param(params, "limit")) {
    static const std::regex digits(R"(\d{1,6})");
    // The pattern is tested first, so std::stoi sees only one to six digits and can neither throw
    // nor overflow. "007" is read as 7, while "0", "501" and "-5" are refused.
    if (!std::regex_match(*v, digits) || std::stoi(*v) < 1 || std::stoi(*v) > 500) {
      throw InvalidInput("limit must be a whole number from 1 to 500.");
    }
    q.limit = std::stoi(*v);
  }
  return q;
}

}  // namespace sonvera::http
