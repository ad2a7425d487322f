// Blocks (headings and paragraphs in reading order) → chapter tree.
#include "convert/reading/chapters.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "convert/reading/segment.hpp"
#include "convert/text.hpp"
#include "util/text.hpp"

namespace sonvera::convert::detail {

namespace {

constexpr int kMaxDepth = 3;

Paragraph make_paragraph(const Block& b) {
  return Paragraph{split_sentences_paged(b.text, b.page, b.pages)};
}

// Headings with no text before the next heading of their own rank or a
// higher one have lost it (a contents list left out, say) and go. Ranks
// are the source's own: a section whose subsections the tree flattens to
// its own depth ("8.2 Using" over "8.2.1 Options") has text below it and
// stays, heard by its title.
void drop_empty_headings(std::vector<Block>& blocks) {
  constexpr std::size_t kRanks = 16;
  std::array<bool, kRanks + 1>
      text_after{};  // per rank, up to the next heading of that rank or higher
  std::vector<bool> drop(blocks.size(), false);
  for (std::size_t i = blocks.size(); i-- > 0;) {
    const Block& b = blocks[i];
    if (b.level == 0) {
      // Words as the narration counts them: a dash alone is none.
      const bool all_known =
          std::all_of(text_after.begin(), text_after.end(), [](bool t) { return t; });
      if (!all_known && !split_sentences(b.text).empty()) text_after.fill(true);
      continue;
    }
    const std::size_t rank = std::min<std::size_t>(static_cast<std::size_t>(b.level), kRanks);
    drop[i] = !text_after[rank];
    for (std::size_t r = rank; r <= kRanks; ++r) text_after[r] = false;
  }
  std::vector<Block> kept;
  kept.reserve(blocks.size());
  for (std::size_t k = 0; k < blocks.size(); ++k)
    if (!drop[k]) kept.push_back(std::move(blocks[k]));
  blocks = std::move(kept);
}

// A heading that says again what the heading right above it says, one rank
// down (a book and its one article, both in the outline), would be heard
// twice as two chapters of no text of their own: it goes, and what it holds
// stays under the first.
void drop_repeated_headings(std::vector<Block>& blocks) {
  const auto same = [](const Block& a, const Block& b) {
    return util::lower_ascii(util::trim(a.text)) == util::lower_ascii(util::trim(b.text));
  };
  std::vector<Block> kept;
  kept.reserve(blocks.size());
  for (auto& b : blocks) {
    if (b.level > 0 && !kept.empty() && kept.back().level > 0 && kept.back().level < b.level &&
        same(kept.back(), b))
      continue;
    kept.push_back(std::move(b));
  }
  blocks = std::move(kept);
}

}  // namespace

bool WordBudget::admit(const Block& block) {
  const std::size_t words = count_words(block.text);
  std::size_t& counted = block.level > 0 ? heading_words_ : paragraph_words_;
  counted += block.level > 0 ? std::max<std::size_t>(words, 1) : words;
  if (counted > max_words_) throw exceeded();
  return words > 0 || block.level > 0;
}

ConvertError WordBudget::exceeded() const {
  return ConvertError(ConvertError::Kind::Unsupported,
                      "The document is too long to convert: it has more than the limit of " +
                          std::to_string(max_words_) + " words.");
}

namespace {

// The blocks worth keeping, each counted against the word limit.
std::vector<Block> admitted_blocks(const std::vector<Block>& input, const ReadLimits& limits) {
  WordBudget words(limits.max_words);
  std::vector<Block> blocks;
  blocks.reserve(input.size());
  for (const auto& b : input) {
    if (b.text.empty()) continue;
    // Every reader's text passes here once: whatever its source held, the
    // document is well-formed UTF-8 from here on, as its writers need.
    const bool repair = !util::is_utf8(b.text);
    Block kept{b.level, repair ? util::repair_utf8(b.text) : b.text, b.page, b.pages};
    if (kept.level > 0) kept.text = normalize_space(kept.text);
    if (words.admit(kept)) blocks.push_back(std::move(kept));
  }
  return blocks;
}

// A single top-level heading at the very start names the document rather
// than a chapter ("<h1>Title</h1>" followed by "<h2>" sections). Returns
// each heading level's depth in the tree.
std::map<int, int> take_document_title(std::vector<Block>& blocks, std::string& doc_title) {
  std::map<int, int> level_count;
  for (const auto& b : blocks)
    if (b.level > 0) ++level_count[b.level];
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
  int depth = 0;
  for (const auto& [level, count] : level_count) {
    (void)count;
    depth_of[level] = std::min(++depth, kMaxDepth);
  }
  return depth_of;
}

// Blocks → the chapter tree; paragraphs before the first heading go to
// `preface`.
std::vector<Chapter> chapter_tree(const std::vector<Block>& blocks, std::map<int, int>& depth_of,
                                  Chapter& preface) {
  std::vector<Chapter> roots;
  std::vector<Chapter*> stack;  // open chapters, innermost last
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
      // The open chapter at each depth is always the last one of its list.
      Chapter* want = &level_list->back();
      fixed.push_back(want);
      level_list = &want->children;
    }
    stack = std::move(fixed);
  }
  return roots;
}

}  // namespace

std::vector<Chapter> build_chapters(const std::vector<Block>& input, std::string& doc_title,
                                    const ReadLimits& limits) {
  if (!util::is_utf8(doc_title)) doc_title = util::repair_utf8(doc_title);
  std::vector<Block> blocks = admitted_blocks(input, limits);
  auto depth_of = take_document_title(blocks, doc_title);
  drop_empty_headings(blocks);
  drop_repeated_headings(blocks);

  Chapter preface;
  preface.title = doc_title;
  std::vector<Chapter> roots = chapter_tree(blocks, depth_of, preface);

  // Text before the first heading is named after the document: calling it
  // "Introduction" put a false one before many a real "1 Introduction".
  if (preface.word_count() > 0) roots.insert(roots.begin(), std::move(preface));
  if (roots.empty())
    throw ConvertError(ConvertError::Kind::Empty, "The document contains no readable text.");
  for (auto& c : roots) {
    if (c.title.empty()) c.title = doc_title.empty() ? std::string("Untitled") : doc_title;
  }
  return roots;
}

std::vector<Paragraph> narrated_paragraphs(const Chapter& chapter) {
  if (chapter.word_count() > 0) return chapter.paragraphs;
  std::vector<Paragraph> out;
  auto sentences = split_sentences(normalize_space(chapter.title));
  if (!sentences.empty()) out.push_back(Paragraph{std::move(sentences)});
  return out;
}

}  // namespace sonvera::convert::detail
