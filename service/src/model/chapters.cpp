/*
 * Walks the chapter tree depth-first to count words, list chapters, number them and estimate
 * narration length. Listing and numbering both visit a parent before its children, so an index in
 * one result matches the same index in the other. Both return pointers into the caller's tree,
 * which must outlive them and keep its chapter vectors unchanged.
 */
#include "model/chapters.hpp"

#include <cmath>

namespace sonvera::model {

namespace {

void flatten_into(const Chapter& c, std::vector<const Chapter*>& out) {
  out.push_back(&c);
  for (const auto& ch : c.children) flatten_into(ch, out);
}

void number_into(const std::vector<Chapter>& chapters, const std::string& parent,
                 std::vector<NumberedChapter>& out) {
  for (const auto& c : chapters) {
    // The shared output vector is the counter, so ids run through the whole tree: a first chapter
    // with two children takes c1, c2 and c3, and its next sibling c4.
    std::string id = "c" + std::to_string(out.size() + 1);
    out.push_back({&c, id, parent});
    number_into(c.children, id, out);
  }
}

}  // namespace

std::size_t Chapter::word_count() const {
  std::size_t n = 0;
  for (const auto& p : paragraphs)
    for (const auto& s : p.sentences) n += s.words.size();
  return n;
}

std::string Chapter::text() const {
  std::string out;
  for (const auto& p : paragraphs) {
    if (!out.empty()) out += "\n\n";
    // Reset for each paragraph, so no space follows the blank line, while sentences within a
    // paragraph are joined by one.
    bool first = true;
    for (const auto& s : p.sentences) {
      for (const auto& w : s.words) {
        if (!first) out += ' ';
        out += w.text;
        first = false;
      }
    }
  }
  return out;
}

std::size_t Document::word_count() const {
  std::size_t n = 0;
  for (const auto& c : chapters) n += tree_word_count(c);
  return n;
}

std::size_t tree_word_count(const Chapter& chapter) {
  std::size_t n = chapter.word_count();
  for (const auto& ch : chapter.children) n += tree_word_count(ch);
  return n;
}

std::vector<const Chapter*> flatten_chapters(const Document& doc) {
  std::vector<const Chapter*> out;
  for (const auto& c : doc.chapters) flatten_into(c, out);
  return out;
}

std::vector<NumberedChapter> number_chapters(const std::vector<Chapter>& chapters) {
  std::vector<NumberedChapter> out;
  number_into(chapters, "", out);
  return out;
}

std::int64_t estimated_audio_ms(std::size_t word_count, int words_per_minute) {
  // Guards the division below. At 175 words per minute, 175 words give 60000 × 1.04 = 62400 ms.
  if (words_per_minute <= 0) words_per_minute = kWordsPerMinute;
  // Measured on mixed prose: pauses and punctuation add about 4 %.
  const double ms = static_cast<double>(word_count) * 60000.0 / words_per_minute * 1.04;
  return static_cast<std::int64_t>(std::llround(ms));
}

std::int64_t estimated_audio_ms(const Chapter& chapter, int words_per_minute) {
  const std::size_t n = chapter.word_count();
  // Counts own words only, since children are narrated as chapters of their own; zero words count
  // as one, about 357 ms.
  return estimated_audio_ms(n > 0 ? n : 1, words_per_minute);
}

}  // namespace sonvera::model
