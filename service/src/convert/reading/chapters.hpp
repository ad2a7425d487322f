// Headings and paragraphs in reading order → the chapter tree, and what of a
// chapter is narrated.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "convert/convert.hpp"

namespace sonvera::convert::detail {

// One block of a document in reading order, as the readers hand it over: a
// heading (level 1..6) or a paragraph (level 0). `pages` lists (byte offset
// in text, page) change points, ascending; empty means every word is on `page`.
struct Block {
  int level = 0;
  std::string text;
  int page = 1;
  std::vector<std::pair<std::size_t, int>> pages;
};

// Words read so far from one document, counted as the splitter counts
// them, headings apart from paragraphs. Readers count each block before
// keeping it, so a document far over the limit stops early, costing memory
// for the limit's words and not for the rest.
class WordBudget {
 public:
  explicit WordBudget(std::size_t max_words) : max_words_(max_words) {}

  // Counts the block's words (a heading at least one: its title is heard);
  // throws ConvertError past the limit. False for a paragraph without
  // words: nothing of it would be narrated.
  bool admit(const Block& block);

  // The refusal of a document past the limit, for its owner.
  ConvertError exceeded() const;

 private:
  std::size_t max_words_;
  std::size_t paragraph_words_ = 0;
  std::size_t heading_words_ = 0;
};

// Builds the chapter tree from blocks. A lone leading top-level heading is
// taken as the document title; text that is not well-formed UTF-8 is
// repaired here, where every reader's text enters the document. Throws
// ConvertError(Empty) when no words remain, and past the word limit.
std::vector<Chapter> build_chapters(const std::vector<Block>& blocks, std::string& doc_title,
                                    const ReadLimits& limits);

// The paragraphs actually narrated: the chapter's own, or its title when it
// has no words of its own.
std::vector<Paragraph> narrated_paragraphs(const Chapter& chapter);

}  // namespace sonvera::convert::detail
