// How a paper's marked lines become headings and paragraphs.
#include "convert/readers/pdf/blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paper_lines.hpp"

namespace sonvera::convert::detail {
namespace {

// Levels are flattened on purpose of the comparison: a block of level 1 or deeper gets the same "#
// " prefix, so these tests tell headings from paragraphs but not one heading level from another.
std::vector<std::string> texts(const std::vector<Block>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) out.push_back((b.level > 0 ? "# " : "") + b.text);
  return out;
}

TEST(LinesToBlocks, AUrlBeforeADroppedLastLineEndsItsParagraph) {
  std::vector<PdfLine> lines = {line("see https://example.org/papers/", 1, 40),
                                line("reading", 1, 52)};
  // Dropping the last line leaves the URL with nothing after it, so its block must still be closed
  // and returned, without the word "reading".
  lines[1].role = LineRole::Drop;
  EXPECT_EQ(texts(lines_to_blocks(lines)),
            (std::vector<std::string>{"see https://example.org/papers/"}));
}

TEST(LinesToBlocks, HeadingsAtTheFootAndTopOfTwoColumnsAreTwo) {
  std::vector<PdfLine> lines = {line(kProse, 1, 600), line("2 Method", 1, 700, 72, kBold),
                                line("3 Results", 1, 60, 320, kBold, 1),
                                line(kProse, 1, 75, 320, {}, 1)};
  // Both headings get level 1 and stand next to each other in the input, so neither the level nor
  // a paragraph between them can keep them apart. Joined, they would give one block, "# 2 Method 3
  // Results", and three strings instead of four.
  lines[1].heading = lines[2].heading = 1;
  EXPECT_EQ(texts(lines_to_blocks(lines)),
            (std::vector<std::string>{kProse, "# 2 Method", "# 3 Results", kProse}));
}

}  // namespace
}  // namespace sonvera::convert::detail
