/*
 * Checks the functions that turn request bodies and query parameters into typed values, and the
 * InvalidInput they throw on refusal. Bodies are first tested as raw text through parse_object and
 * nesting_depth, then as parsed JSON handed to one validator at a time. Most body validators go
 * through run_table, which feeds them a list of literal bodies and compares the outcome with the
 * expected refusal. Its accepted rows discard the returned value, so the checks after a table look
 * at what the validator actually produced. The tests share no mutable state and can run in any
 * order.
 */
#include "http/validate.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace sonvera::http {
namespace {

using nlohmann::json;

// Each row: a body, and the text of the expected refusal ("" = accepted).
struct Case {
  const char* body;
  // Matched as a substring of the exception's message, so a row needs only the part that tells its
  // refusal from the others.
  const char* refusal;
};

// Parsing happens outside the try block, so a row must hold valid JSON; malformed text belongs in
// the parse_object tests. An exception other than InvalidInput is not caught here and ends the
// whole test as a failure, skipping the remaining rows.
void run_table(const char* what, const std::vector<Case>& cases,
               const std::function<void(const json&)>& validate) {
  for (const auto& c : cases) {
    // Names the row in any failure below, since all rows share the same few assertion lines.
    SCOPED_TRACE(std::string(what) + " " + c.body);
    json body = json::parse(c.body);
    if (std::string(c.refusal).empty()) {
      EXPECT_NO_THROW(validate(body));
      continue;
    }
    try {
      validate(body);
      // Reached only when the validator returned normally. ADD_FAILURE records the failure without
      // throwing, so the loop goes on to the next row.
      ADD_FAILURE() << "accepted";
    } catch (const InvalidInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      EXPECT_EQ(e.type(), "BAD_REQUEST");
    }
  }
}

TEST(Validate, BodiesMustBeJsonObjects) {
  // An empty body is not a syntax error: it counts as an object without fields.
  EXPECT_TRUE(parse_object("").is_object());
  EXPECT_EQ(parse_object(R"({"a":1})")["a"], 1);
  for (const char* bad : {"{", "nul", "{\"a\":}", "\xff"}) {
    try {
      parse_object(bad);
      ADD_FAILURE() << bad;
    } catch (const InvalidInput& e) {
      EXPECT_EQ(e.type(), "INVALID_JSON") << bad;
    }
  }
  // These are valid JSON, so they get past the parser and are refused for their top-level type.
  for (const char* not_object : {"[]", "1", "\"text\"", "null"}) {
    EXPECT_THROW(parse_object(not_object), InvalidInput) << not_object;
  }
}

TEST(Validate, BodiesNestedTooDeeplyAreRefusedBeforeParsing) {
  // The outer object is one level and the arrays supply the rest: depth 3 gives {"data":[[]]}. The
  // depth must be at least 1, because depth - 1 is unsigned and would wrap at 0.
  auto nested = [](std::size_t depth) {
    return "{\"data\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_EQ(nesting_depth(nested(kMaxJsonDepth)), kMaxJsonDepth);
  EXPECT_NO_THROW(parse_object(nested(kMaxJsonDepth)));
  // The first depth pins the exact boundary; the second is far beyond it and must give the same
  // orderly refusal.
  for (std::size_t depth : {kMaxJsonDepth + 1, std::size_t{100000}}) {
    try {
      parse_object(nested(depth));
      ADD_FAILURE() << depth;
    } catch (const InvalidInput& e) {
      EXPECT_EQ(e.type(), "INVALID_JSON") << depth;
    }
  }
  // Brackets in strings, escaped quotes included, are text.
  std::string in_text = R"({"a":"[[[\"{{{"})";
  EXPECT_EQ(nesting_depth(in_text), 1u);
  // The quote is never closed, so the 200 square brackets after it count as string text and the
  // depth stays at 200. The input is not valid JSON, which nesting_depth has to cope with because
  // it looks at text not yet parsed.
  EXPECT_EQ(nesting_depth(std::string(200, '{') + "\"" + std::string(200, '[')), 200u);
}

TEST(Validate, ProfileUpdates) {
  // Passed in as the current day, so the "later than today" row, one day after it, gives the same
  // result whenever the test runs.
  const std::string kToday = "2026-12-15";
  run_table("profile",
            {{R"({"updates":{"first_name":"Ann","last_name":null,"dob":"1990-02-03"}})", ""},
             {R"({"updates":{"dob":""}})", ""},
             {R"({})", "\"updates\" must be an object"},
             {R"({"updates":[]})", "\"updates\" must be an object"},
             {R"({"updates":{"first_name":5}})", "must be text"},
             {R"({"updates":{"dob":"03.02.1990"}})", "year-month-day"},
             {R"({"updates":{"dob":"1990-13-45"}})", "not a calendar date"},
             {R"({"updates":{"dob":"2023-02-29"}})", "not a calendar date"},
             {R"({"updates":{"dob":"1899-12-31"}})", "before 1900-01-01"},
             {R"({"updates":{"dob":"2026-12-16"}})", "later than today"},
             {R"({"updates":{"email":"x@y"}})", "no field \"email\""}},
            [&](const json& b) { profile_update(b, kToday); });
  std::string long_name(81, 'a');
  EXPECT_THROW(profile_update({{"updates", {{"last_name", long_name}}}}, kToday), InvalidInput);

  auto upd =
      profile_update(json::parse(R"({"updates":{"first_name":"Ann","last_name":null}})"), kToday);
  // The outer optional tells whether the field was sent, the inner one whether it held text or
  // null.
  EXPECT_EQ(upd.first_name, std::optional<std::optional<std::string>>("Ann"));
  // Must stop the test on failure, because the next check dereferences the outer optional.
  ASSERT_TRUE(upd.last_name.has_value());
  EXPECT_FALSE(upd.last_name->has_value());  // present and null: cleared
  EXPECT_FALSE(upd.dob.has_value());         // absent: unchanged
}

TEST(Validate, PreferenceUpdates) {
  // Voice names are case-sensitive: "AMY" passes and "amy" does not. A number gets the same
  // refusal as an unknown name.
  run_table("preferences",
            {{R"({"updates":{"voice":"AMY","audio_note_capture":"paragraph"}})", ""},
             {R"({"updates":{"voice":"amy"}})", "Unknown voice"},
             {R"({"updates":{"voice":7}})", "Unknown voice"},
             {R"({"updates":{"audio_note_capture":"page"}})", "\"sentence\" or \"paragraph\""},
             {R"({"updates":{"rate":1}})", "no field \"rate\""}},
            [](const json& b) { preferences_update(b); });
}

TEST(Validate, ItemChangesKeepOneOfEachTag) {
  run_table("item",
            {{R"({"title":""})", ""},
             {R"({"tags":[]})", ""},
             {R"({"title":3})", "must be text"},
             {R"({"tags":{}})", "at most 100 tags"},
             {R"({"tags":["a"]})", "Each tag must be an object"},
             {R"({"tags":[{"label":"a","color":"red"}]})", "#RRGGBB"},
             {R"({"tags":[{"label":"","color":"#000000"}]})", "must not be empty"}},
            [](const json& b) { item_changes(b); });
  json many = {{"tags", json::array()}};
  // Labels t0, t1 and so on are all different; repeated tags would be merged and the size check
  // below would fall short.
  for (std::size_t i = 0; i < kMaxTags; ++i)
    many["tags"].push_back({{"label", "t" + std::to_string(i)}, {"color", "#000000"}});
  EXPECT_EQ(item_changes(many).tags->size(), kMaxTags);
  many["tags"].push_back({{"label", "one more"}, {"color", "#000000"}});
  EXPECT_THROW(item_changes(many), InvalidInput);

  auto ch = item_changes(json::parse(
      R"({"tags":[{"label":"a","color":"#00FF00"},{"label":"b","color":"#000000"},
                  {"label":"a","color":"#00FF00"}]})"));
  EXPECT_FALSE(ch.title.has_value());
  ASSERT_TRUE(ch.tags);
  // The third tag repeats the first in both label and color, so a, b, a becomes a, b, in order of
  // first appearance.
  EXPECT_EQ(*ch.tags, (std::vector<store::Tag>{{"a", "#00FF00"}, {"b", "#000000"}}));
}

TEST(Validate, NotesToSave) {
  // The last three offsets are a huge double, a negative integer and the largest unsigned 64-bit
  // integer. The range has to be checked before narrowing: that last value would turn into -1 as a
  // signed 64-bit number.
  run_table(
      "notes",
      {{R"({"notes":[]})", ""},
       {R"({"notes":[{"audio_conversion_id":"i","chapter_audio_offset_ms":1.5}]})", ""},
       {R"({"notes":{}})", "at most 500 notes"},
       {R"({"notes":[1]})", "Each note must be an object"},
       {R"({"notes":[{"title":"t"}]})", "\"audio_conversion_id\" must be text"},
       {R"({"notes":[{"audio_conversion_id":"i","chapter_audio_offset_ms":"1"}]})",
        "must be a number"},
       {R"({"notes":[{"audio_conversion_id":"i","chapter_audio_offset_ms":1e300}]})", "from 0 to"},
       {R"({"notes":[{"audio_conversion_id":"i","chapter_audio_offset_ms":-1}]})", "from 0 to"},
       {R"({"notes":[{"audio_conversion_id":"i","chapter_audio_offset_ms":18446744073709551615}]})",
        "from 0 to"}},
      [](const json& b) { notes_to_save(b); });
  auto notes = notes_to_save(json::parse(
      R"({"notes":[{"id":"n1","audio_conversion_id":"i","body":"b","chapter_id":null,
                    "chapter_audio_offset_ms":2500.7}]})"));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, "n1");
  EXPECT_EQ(notes[0].body, "b");
  EXPECT_FALSE(notes[0].chapter_id);
  // The fraction is dropped, not rounded: 2500.7 becomes 2500, not 2501.
  EXPECT_EQ(notes[0].chapter_audio_offset_ms, 2500);
}

TEST(Validate, SurveyAndSingleFields) {
  // Text such as "yes" is not converted to a boolean.
  run_table("survey",
            {{R"({"data":{"user_cancel_reason":"price","is_user_deleted":false}})", ""},
             {R"({"data":"x"})", "\"data\" must be an object"},
             {R"({"data":{"email":1}})", "\"email\" must be text"},
             {R"({"data":{"is_user_deleted":"yes"}})", "true or false"}},
            [](const json& b) { cancel_survey(b); });
  run_table("credentials",
            {{R"({"email":"a@b","password":"p"})", ""},
             {R"({"email":"a@b"})", "\"password\" must be text"},
             {R"({"email":"","password":"p"})", "must not be empty"}},
            [](const json& b) { credentials(b); });
  EXPECT_THROW(convert_url({{"url", std::string(4097, 'a')}}), InvalidInput);
  EXPECT_EQ(upload_file_name({{"filename", "a.pdf"}}), "a.pdf");
}

TEST(Validate, NotesQueryParameters) {
  struct Row {
    Params params;
    bool ok;
  };
  // The limit rows sit on both sides of each bound: 1 and 500 pass, 0 and 501 fail. Flags are
  // spelled out as words, so "1" is refused for include_deleted.
  const std::vector<Row> rows = {
      {{}, true},
      {{{"limit", "1"}, {"include_deleted", "true"}}, true},
      {{{"limit", "500"}}, true},
      {{{"limit", "0"}}, false},
      {{{"limit", "501"}}, false},
      {{{"limit", "ten"}}, false},
      {{{"limit", "9999999"}}, false},
      {{{"include_deleted", "1"}}, false},
  };
  for (const auto& r : rows) {
    // Rows have no label, so a failure prints the parameters as name=value pairs; the row without
    // parameters prints nothing.
    std::string shown;
    for (const auto& [k, v] : r.params) shown += k + "=" + v + " ";
    if (r.ok) {
      EXPECT_NO_THROW(notes_query(r.params)) << shown;
    } else {
      EXPECT_THROW(notes_query(r.params), InvalidInput) << shown;
    }
  }
  auto q = notes_query({{"audio_conversion_id", "i"}, {"cursor_id", ""}, {"limit", "20"}});
  EXPECT_EQ(q.audio_conversion_id, "i");
  EXPECT_FALSE(q.cursor_id);  // an empty cursor means the first page
  EXPECT_EQ(q.limit, 20);
  // The parameter was not sent, so it falls back to false.
  EXPECT_FALSE(q.include_deleted);
}

}  // namespace
}  // namespace sonvera::http
