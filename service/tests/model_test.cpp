/*
 * Checks the document model without any files or audio: chapter numbering and word counts over a
 * small tree, the estimate of narration length, and the mapping between voice names and engine
 * voices.
 */
#include <gtest/gtest.h>

#include "model/chapters.hpp"
#include "model/voices.hpp"

namespace sonvera::model {
namespace {

// All words go into a single sentence. With zero words no paragraph is added, which gives a bare
// heading.
Chapter chapter(const std::string& title, int words, std::vector<Chapter> children = {}) {
  Chapter c;
  c.title = title;
  if (words > 0) {
    Sentence s;
    for (int i = 0; i < words; ++i) s.words.push_back({"w" + std::to_string(i)});
    c.paragraphs.push_back({{s}});
  }
  c.children = std::move(children);
  return c;
}

TEST(Model, ChaptersAreNumberedDepthFirstWithTheirParents) {
  Document doc;
  doc.chapters = {chapter("A", 2, {chapter("A1", 3, {chapter("A1a", 1)}), chapter("A2", 0)}),
                  chapter("B", 4)};
  auto numbered = number_chapters(doc.chapters);
  std::vector<std::string> got;
  for (const auto& n : numbered) got.push_back(n.chapter->title + ":" + n.id + "<" + n.parent_id);
  EXPECT_EQ(got, (std::vector<std::string>{"A:c1<", "A1:c2<c1", "A1a:c3<c2", "A2:c4<c1", "B:c5<"}));
  auto flat = flatten_chapters(doc);
  ASSERT_EQ(flat.size(), numbered.size());
  // Both walks must yield the same chapter objects in the same order, so an index in one is valid
  // in the other.
  for (std::size_t i = 0; i < flat.size(); ++i) EXPECT_EQ(flat[i], numbered[i].chapter);

  EXPECT_EQ(doc.chapters[0].word_count(), 2u);
  // Counts the chapter with its descendants: 2 + 3 + 1 + 0 = 6. B adds 4, hence 10 for the
  // document.
  EXPECT_EQ(tree_word_count(doc.chapters[0]), 6u);
  EXPECT_EQ(doc.word_count(), 10u);
}

TEST(Model, AudioEstimateGrowsWithWordsAndNeverVanishes) {
  EXPECT_EQ(estimated_audio_ms(0), 0);
  EXPECT_GT(estimated_audio_ms(350), estimated_audio_ms(175));
  // 175 words a minute, plus the pauses between sentences.
  EXPECT_GE(estimated_audio_ms(175), 60000);
  // The upper bound leaves at most 6000 ms for pauses on top of the 60000 ms of speech.
  EXPECT_LE(estimated_audio_ms(175), 66000);
  EXPECT_EQ(estimated_audio_ms(175, 0), estimated_audio_ms(175));  // nonsense rate: default
  // A heading without text is narrated as its title.
  EXPECT_GT(estimated_audio_ms(chapter("Only a heading", 0)), 0);
}

TEST(Model, VoiceNamesRoundTrip) {
  auto names = voice_names();
  ASSERT_EQ(names.size(), 5u);
  for (auto name : names) {
    auto v = voice_from_name(name);
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(voice_name(*v), name);
    EXPECT_FALSE(engine_voice(*v).name.empty());
  }
  // Lookup is case-sensitive, since "WILL" is a valid name.
  EXPECT_FALSE(voice_from_name("will"));
  EXPECT_FALSE(voice_from_name(""));
  EXPECT_EQ(voice_name(kDefaultVoice), "WILL");
}

}  // namespace
}  // namespace sonvera::model
