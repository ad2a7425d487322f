// Rules over the chapter tree that the converter, the job runner and the
// stored records must agree on: reading order, chapter ids, length estimates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/text.hpp"

namespace sonvera::model {

// Words of a chapter and of every chapter below it.
std::size_t tree_word_count(const Chapter& chapter);

// Depth-first order: each chapter, then its children, then its next sibling.
std::vector<const Chapter*> flatten_chapters(const Document& doc);

struct NumberedChapter {
  const Chapter* chapter = nullptr;
  std::string id;         // "c1", "c2", … in depth-first order
  std::string parent_id;  // empty at the top level
};

// The depth-first order with the ids the service stores and serves.
std::vector<NumberedChapter> number_chapters(const std::vector<Chapter>& chapters);

inline constexpr int kWordsPerMinute = 175;

// Expected narration length before synthesis.
std::int64_t estimated_audio_ms(std::size_t word_count, int words_per_minute = kWordsPerMinute);
// A chapter without words is narrated as its title, so it never estimates 0.
std::int64_t estimated_audio_ms(const Chapter& chapter, int words_per_minute = kWordsPerMinute);

}  // namespace sonvera::model
