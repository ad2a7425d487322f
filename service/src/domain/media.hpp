// What media elements and feed readers get besides the audio itself: an
// item's generated cover, and a user's library as a feed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/blob_store.hpp"
#include "store/records.hpp"

namespace sonvera::domain {

// A plain cover: the title's first letter or digit on a colour of the item.
std::string cover_svg(const store::Item& item);

// Where the feed's links point.
struct FeedLinks {
  std::string site;  // the service's public address
  std::function<std::string(const store::Item&, const store::Chapter&, bool full)> chapter_audio;
};

// RSS 2.0 of the user's library: an entry for each item whose first chapter
// has audio on disk (its full narration once complete, else its preview).
std::string library_feed(const store::User& user, const std::vector<store::Item>& items,
                         const storage::BlobStore& blobs, const FeedLinks& links);

}  // namespace sonvera::domain
