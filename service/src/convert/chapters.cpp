// Blocks (headings and paragraphs in reading order) → chapter tree.
#include <algorithm>
#include <map>
#include <set>

#include "internal.hpp"

namespace sonvera::convert::detail {

namespace {

constexpr int kMaxDepth = 3;

Paragraph make_paragraph(const Block& b) {
  return Paragraph{split_sentences_paged(b.text, b.page, b.pages)};
}

// Drops chapters that carry no words at all, not even below them.
void prune(std::vector<Chapter>& chapters) {
  for (auto& c : chapters) prune(c.children);
  std::erase_if(chapters, [](const Chapter& c) { return model::tree_word_count(c) == 0; });
}

}  // namespace

std::vector<Chapter> build_chapters(const std::vector<Block>& input, std::string& doc_title) {
  std::vector<Block> blocks;
  blocks.reserve(input.size());
  for (const auto& b : input) {
    if (b.text.empty()) continue;
    blocks.push_back(b);
    if (b.level > 0) blocks.back().text = normalize_space(b.text);
  }

  std::map<int, int> level_count;
  for (const auto& b : blocks)
    if (b.level > 0) ++level_count[b.level];

  // A single top-level heading at the very start names the document rather
  // than a chapter ("<h1>Title</h1>" followed by "<h2>" sections).
  if (!level_count.empty()) {
    const int top = level_count.begin()->first;
    const auto first_heading =
        std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.level > 0; });
    if (level_count.begin()->second == 1 && first_heading->level == top &&
        (level_count.size() > 1 || first_heading == blocks.begin())) {
      if (doc_title.empty()) doc_title = first_heading->text;
      blocks.erase(first_heading);
      level_count.erase(top);
    }
  }

  std::map<int, int> depth_of;
  {
    int depth = 0;
    for (const auto& [level, count] : level_count) {
      (void)count;
      depth_of[level] = std::min(++depth, kMaxDepth);
    }
  }

  std::vector<Chapter> roots;
  std::vector<Chapter*> stack;  // open chapters, innermost last
  Chapter preface;
  preface.title = doc_title;

  for (const auto& b : blocks) {
    if (b.level == 0) {
      Paragraph p = make_paragraph(b);
      if (p.sentences.empty()) continue;
      Chapter* target = stack.empty() ? &preface : stack.back();
      target->paragraphs.push_back(std::move(p));
      continue;
    }
    const int depth = depth_of[b.level];
    while (!stack.empty() && stack.back()->level >= depth) stack.pop_back();
    Chapter c;
    c.title = b.text;
    c.level = stack.empty() ? 1 : stack.back()->level + 1;
    if (stack.empty()) {
      roots.push_back(std::move(c));
      stack.push_back(&roots.back());
    } else {
      stack.back()->children.push_back(std::move(c));
      stack.push_back(&stack.back()->children.back());
    }
    // Re-point the stack: vectors may have moved their elements.
    std::vector<Chapter*> fixed;
    std::vector<Chapter>* level_list = &roots;
    for (std::size_t i = 0; i < stack.size(); ++i) {
      Chapter* want = nullptr;
      // The open chapter at each depth is always the last one of its list.
      want = &level_list->back();
      fixed.push_back(want);
      level_list = &want->children;
    }
    stack = std::move(fixed);
  }

  // Text before the first heading is named after the document: calling it
  // "Introduction" put a false one before many a real "1 Introduction".
  if (preface.word_count() > 0) roots.insert(roots.begin(), std::move(preface));
  prune(roots);
  if (roots.empty())
    throw ConvertError(ConvertError::Kind::Empty, "The document contains no readable text");
  for (auto& c : roots) {
    if (c.title.empty()) c.title = doc_title.empty() ? std::string("Untitled") : doc_title;
  }
  return roots;
}

}  // namespace sonvera::convert::detail
