/*
 * Turns store records into the JSON objects that clients receive, with Urls supplying the
 * addresses inside them. An item's record is built in layers: audio_item_dto wraps
 * audio_conversion_dto, which wraps the chapter tree. Missing values follow two conventions, so
 * check which one a record uses before changing it: some records send the key with null, others
 * leave the key out. The functions only read their arguments and share no state.
 */
#include "http/dto.hpp"

#include <map>

#include "domain/library.hpp"
#include "util/time.hpp"

namespace sonvera::http {

using nlohmann::json;

std::string Urls::chapter_audio(const store::Item& item, const store::Chapter& c, bool full) const {
  return public_url + "/media/" + item.media_key + "/" + c.chapter_id +
         (full ? "/full.mp3" : "/preview.mp3");
}

std::string Urls::cover(const store::Item& item) const {
  return public_url + "/media/" + item.media_key + "/cover.svg";
}

// The address is built from feed_key, not from the user id or a session token.
std::string Urls::feed(const store::User& user) const {
  return public_url + "/feed/" + user.feed_key + ".xml";
}

std::string Urls::upload_location(const std::string& key) const {
  return public_url + "/storage/" + key;
}

namespace {

json opt(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// The bounds are exclusive: 1499 words is small, 1500 is medium, 5999 is still medium and 6000 is
// large.
std::string chapter_size(std::int64_t words) {
  if (words < 1500) return "small";
  if (words < 6000) return "medium";
  return "large";
}

json chapter_dto(const store::Item& item, const store::Chapter& c, const Urls& urls) {
  bool full = c.full_status == store::audio_status::kComplete;
  // The measured length replaces the estimate only once the narration is complete and its duration
  // is known; a complete chapter with duration 0 still reports the estimate.
  std::int64_t estimate =
      full && c.full_duration_ms > 0 ? c.full_duration_ms : c.estimated_audio_ms;
  // children starts as an empty array that chapter_tree fills later, so a leaf chapter sends []
  // and not null.
  return {{"audio_preview_url", urls.chapter_audio(item, c, false)},
          {"audio_preview_url_status", c.preview_status},
          {"audio_url", full ? json(urls.chapter_audio(item, c, true)) : json(nullptr)},
          {"audio_url_status", c.full_status},
          {"chapter_id", c.chapter_id},
          {"children", json::array()},
          {"estimated_audio_ms", estimate},
          {"size", chapter_size(c.word_count)},
          {"title", c.title},
          {"word_count", c.word_count}};
}

// Builds the nested tree in one pass over the flat chapter list, attaching each node to a parent
// placed earlier.
json chapter_tree(const store::Item& item, const Urls& urls) {
  // Chapters come in depth-first order, so a parent precedes its children.
  json roots = json::array();
  // Maps a chapter id to its node's path inside roots. Paths are kept instead of references
  // because push_back may reallocate an array and leave references dangling; since nodes are only
  // appended, a path stays right.
  std::map<std::string, json::json_pointer> where;
  for (const auto& c : item.chapters) {
    json node = chapter_dto(item, c, urls);
    auto parent = where.find(c.parent_id);
    json::json_pointer ptr;
    // A chapter whose parent has not been seen becomes a root, so it is still sent rather than
    // dropped.
    if (c.parent_id.empty() || parent == where.end()) {
      roots.push_back(std::move(node));
      ptr = json::json_pointer("/" + std::to_string(roots.size() - 1));
    } else {
      // For the first child of the second root, the parent's path is /1, this array is /1/children
      // and the child's own path becomes /1/children/0.
      json& siblings = roots[parent->second / "children"];
      siblings.push_back(std::move(node));
      ptr = parent->second / "children" / (siblings.size() - 1);
    }
    where[c.chapter_id] = ptr;
  }
  return roots;
}

// Points at the first chapter in the list, with the full narration once complete and the preview
// until then; an item without chapters gives an empty string.
std::string first_audio(const store::Item& item, const Urls& urls) {
  if (item.chapters.empty()) return "";
  const auto& c = item.chapters.front();
  return urls.chapter_audio(item, c, c.full_status == store::audio_status::kComplete);
}

}  // namespace

json login_dto(const store::User& user, const std::string& token, const Urls& urls) {
  return {{"Authorization", token}, {"_id", user.id},
          {"email", user.email},    {"podcastURL", urls.feed(user)},
          {"remainingCredits", 0},  {"spotifyURL", ""},
          {"status", "active"}};
}

json audio_conversion_dto(const store::Item& item, const Urls& urls) {
  // Stays null until the item has chapters, so a client can tell that apart from an object with a
  // list.
  json chapters = nullptr;
  if (!item.chapters.empty()) {
    chapters = {{"children", chapter_tree(item, urls)},
                {"num_pages", item.num_pages},
                {"pdf_title", item.pdf_title}};
  }
  return {{"audioURL", first_audio(item, urls)},
          {"chapters", chapters},
          {"conversionStatus", item.status},
          {"conversionTaskId", item.id},
          {"conversionURLOriginal", item.source_url},
          {"conversionWordCount", item.word_count ? json(*item.word_count) : json(nullptr)},
          {"documentType", opt(item.document_type)},
          {"id", item.id},
          {"startTime", item.created_at_ms},
          {"updated_at_ms", item.updated_at_ms},
          {"voice", item.voice},
          {"language", opt(item.language)}};
}

// The creation time goes out twice in different forms: as ISO text in dateAdded here, and as
// milliseconds in startTime of the nested conversion. An unset language becomes "en" at this level
// but null in the nested record.
json audio_item_dto(const store::Item& item, const Urls& urls) {
  json tags = json::array();
  for (const auto& t : item.tags) tags.push_back({{"label", t.label}, {"color", t.color}});
  return {{"title", opt(item.title)},
          {"author", opt(item.author)},
          {"text", nullptr},
          {"tags", std::move(tags)},
          {"description", opt(item.description)},
          {"status", item.status},
          {"dateAdded", util::iso_datetime_utc(item.created_at_ms)},
          {"audioConversionID", item.id},
          {"audioConversion", audio_conversion_dto(item, urls)},
          {"audioURL", first_audio(item, urls)},
          {"cover_img", urls.cover(item)},
          {"updated_at_ms", item.updated_at_ms},
          {"language", item.language.value_or("en")}};
}

json processing_item_dto(const store::Item& item) {
  json j = {{"id", item.id}, {"status", item.status}, {"title", domain::display_name(item)}};
  // Why a conversion failed, for the person who asked for it.
  if (item.status == store::status::kError && !item.error_reason.empty())
    j["error_reason"] = item.error_reason;
  return j;
}

// Unset fields are left out, so a user with none of them gets {} and not null.
json profile_dto(const store::User& user) {
  json j = json::object();
  if (user.first_name) j["first_name"] = *user.first_name;
  if (user.last_name) j["last_name"] = *user.last_name;
  if (user.dob) j["dob"] = *user.dob;
  return j;
}

json preferences_dto(const store::User& user) {
  return {{"voice", user.voice}, {"audio_note_capture", opt(user.audio_note_capture)}};
}

// The last three fields are sent only when set. The tests look at presence and not at the value,
// so an offset of 0 is still sent.
json note_dto(const store::Note& n) {
  json j = {{"id", n.id},
            {"user_id", n.user_id},
            {"audio_conversion_id", n.audio_conversion_id},
            {"title", n.title},
            {"body", n.body},
            {"created_at_ms", n.created_at_ms},
            {"updated_at_ms", n.updated_at_ms}};
  if (n.deleted_at_ms) j["deleted_at_ms"] = *n.deleted_at_ms;
  if (n.chapter_id) j["chapter_id"] = *n.chapter_id;
  if (n.chapter_audio_offset_ms) j["chapter_audio_offset_ms"] = *n.chapter_audio_offset_ms;
  return j;
}

json subscriptions_dto(const store::User& user) {
  // Empty, malformed and non-object text all come out as null, so a damaged plan record does not
  // make the whole answer fail.
  auto parse = [](const std::string& text) {
    if (text.empty()) return json(nullptr);
    json j = json::parse(text, nullptr, false);
    return j.is_object() ? j : json(nullptr);
  };
  return {{"stripe_subscription", parse(user.plan.stripe_json)},
          {"revenue_cat_subscription", parse(user.plan.revenue_cat_json)}};
}

json user_summary_dto(const store::User& user) {
  return {{"email", user.email},
          {"id", user.id},
          {"metering", {{"is_active_subscription", user.plan.active}}},
          {"onboarding", {{"is_complete", true}}}};
}

// The status depends only on whether a payment date is stored; plan.active is not consulted.
json payment_details_dto(const store::User& user) {
  if (user.plan.next_payment_date.empty()) return {{"status", "failed"}};
  return {{"status", "success"}, {"nextPaymentDate", user.plan.next_payment_date}};
}

}  // namespace sonvera::http
