/*
 * Checks two things built from library items: the SVG cover with its single letter, and the XML
 * feed of narrations. Both are judged by searching the produced text, and the feed also depends on
 * which audio files exist on disk.
 */
#include "domain/media.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace sonvera::test {
namespace {

// Leading spaces and quotation marks are skipped and the letter is put in upper case. Without a
// title the source URL is used as it stands, so the H comes from "https" and not from the host.
TEST(Cover, ShowsTheTitlesFirstLetterOrDigit) {
  const struct {
    std::optional<std::string> title;
    std::string source_url;
    // The angle brackets tie the match to an element's text, so the same letter in an attribute
    // does not count.
    const char* letter;
  } cases[] = {
      {"  «moby» dick", "", ">M<"},
      {"42 answers", "", ">4<"},
      {"\xE2\x80\x94", "", ">S<"},  // nothing to show: the service's own letter
      {std::nullopt, "https://example.org/zebra.html", ">H<"},
  };
  for (const auto& c : cases) {
    store::Item item;
    item.id = "item";
    item.title = c.title;
    item.source_url = c.source_url;
    const std::string svg = domain::cover_svg(item);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the tag.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << svg;
    EXPECT_NE(svg.find(c.letter), std::string::npos) << c.title.value_or(c.source_url) << svg;
  }
}

TEST(Feed, ListsTheItemsWithAudioOnDiskEscaped) {
  TempDir dir;
  storage::BlobStore blobs(dir.path());
  std::vector<store::Item> items(3);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].id = "item" + std::to_string(i);
    items[i].title = "Tom & Jerry <" + std::to_string(i) + ">";
    store::Chapter c;
    c.chapter_id = "c1";
    // Only the first item has its full narration marked complete, which matches the files written
    // below.
    c.full_status = i == 0 ? store::audio_status::kComplete : "";
    items[i].chapters.push_back(c);
  }
  items.push_back(store::Item{});  // no chapters yet
  // The first has its full narration, the second only a preview, the third nothing.
  for (const auto& [i, full] : {std::pair<std::size_t, bool>{0, true}, {1, false}}) {
    const auto path = blobs.chapter_audio(items[i].id, "c1", full);
    std::filesystem::create_directories(path.parent_path());
    // Three bytes, which the feed must report as length="3" for the first item.
    storage::BlobStore::write_file_atomic(path, "mp3");
  }
  store::User user;
  user.email = "ann&bob@example.org";
  const domain::FeedLinks links{"https://s.example",
                                [](const store::Item& item, const store::Chapter&, bool full) {
                                  return "https://s.example/" + item.id + (full ? "/full" : "/pre");
                                }};
  const std::string xml = domain::library_feed(user, items, blobs, links);
  EXPECT_NE(xml.find("<title>Tom &amp; Jerry &lt;0&gt;</title>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("url=\"https://s.example/item0/full\" length=\"3\""), std::string::npos);
  EXPECT_NE(xml.find("url=\"https://s.example/item1/pre\""), std::string::npos);
  // The third item has a chapter but no audio file, so it is left out altogether.
  EXPECT_EQ(xml.find("item2"), std::string::npos);
  EXPECT_NE(xml.find("ann&amp;bob@example.org"), std::string::npos);
}

}  // namespace
}  // namespace sonvera::test
