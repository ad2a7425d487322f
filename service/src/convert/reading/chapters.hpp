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

// Builds the chapter tree from blocks. A lone leading top-level heading is
// taken as the document title. Throws ConvertError(Empty) when no words remain.
std::vector<Chapter> build_chapters(const std::vector<Block>& blocks, std::string& doc_title);

// The paragraphs actually narrated: the chapter's own, or its title when it
// has no words of its own.
std::vector<Paragraph> narrated_paragraphs(const Chapter& chapter);

}  // namespace sonvera::convert::detail
