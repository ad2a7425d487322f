// Store records → the protocol's JSON records.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "store/records.hpp"

namespace sonvera::http {

// Each address is public_url followed by a path that starts with a slash, which is why public_url
// must not end in one. Keys and ids are inserted as they are, so they must already be fit for a
// URL.
struct Urls {
  std::string public_url;  // no trailing slash
  std::string chapter_audio(const store::Item& item, const store::Chapter& c, bool full) const;
  std::string cover(const store::Item& item) const;
  std::string feed(const store::User& user) const;
  std::string upload_location(const std::string& key) const;
};

nlohmann::json login_dto(const store::User& user, const std::string& token, const Urls& urls);
nlohmann::json audio_item_dto(const store::Item& item, const Urls& urls);
nlohmann::json audio_conversion_dto(const store::Item& item, const Urls& urls);
// A short record for an item's progress, without addresses, hence no Urls.
nlohmann::json processing_item_dto(const store::Item& item);
nlohmann::json profile_dto(const store::User& user);
nlohmann::json preferences_dto(const store::User& user);
nlohmann::json note_dto(const store::Note& note);
// Both plan entries are always present, null where there is no such subscription.
nlohmann::json subscriptions_dto(const store::User& user);
nlohmann::json user_summary_dto(const store::User& user);
nlohmann::json payment_details_dto(const store::User& user);

}  // namespace sonvera::http
