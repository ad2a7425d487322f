#include "convert/reading/chapters.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "convert/convert.hpp"

namespace sonvera::convert {
namespace {

TEST(Chapters, FlattenIsDepthFirst) {
  Document doc;
  doc.chapters.resize(2);
  doc.chapters[0].title = "a";
  doc.chapters[0].children.resize(2);
  doc.chapters[0].children[0].title = "a1";
  doc.chapters[0].children[1].title = "a2";
  doc.chapters[0].children[0].children.resize(1);
  doc.chapters[0].children[0].children[0].title = "a1x";
  doc.chapters[1].title = "b";
  std::vector<std::string> order;
  for (const auto* c : flatten_chapters(doc)) order.push_back(c->title);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}));
}

// Chapter titles depth first, each with its level: "2 8.2 Using".
std::vector<std::string> outline_of(const std::vector<detail::Block>& blocks) {
  std::string title;
  std::vector<std::string> out;
  const std::function<void(const Chapter&)> walk = [&](const Chapter& c) {
    out.push_back(std::to_string(c.level) + " " + c.title);
    for (const auto& k : c.children) walk(k);
  };
  for (const auto& c : detail::build_chapters(blocks, title, {})) walk(c);
  return out;
}

TEST(BuildChapters, EmptyHeadingsGoParentsOfFlattenedSectionsStay) {
  using B = detail::Block;
  // Five ranks of headings, the first naming the document; the tree keeps
  // three, so "8.2.1" and "8.2.1.1" become siblings and "8.2.1" has no
  // words of its own, nor any below it.
  const std::vector<B> blocks = {
      {1, "Manual", 1, {}},       {2, "8 Threads", 1, {}},  {0, "Intro text.", 1, {}},
      {3, "8.1 Contents", 1, {}}, {3, "8.2 Using", 1, {}},  {4, "8.2.1 Options", 1, {}},
      {5, "8.2.1.1 Deep", 1, {}}, {0, "Deep text.", 1, {}}, {3, "8.3 Left empty", 1, {}},
      {0, "\xE2\x80\x94", 1, {}},
  };
  EXPECT_EQ(outline_of(blocks), (std::vector<std::string>{"1 8 Threads", "2 8.2 Using",
                                                          "3 8.2.1 Options", "3 8.2.1.1 Deep"}));
}

TEST(BuildChapters, AHeadingRepeatedOneRankDownIsHeardOnce) {
  using B = detail::Block;
  const std::vector<B> blocks = {
      {1, "Manual", 1, {}},       {0, "Preface text.", 1, {}}, {1, "Quick Start", 1, {}},
      {2, "Quick start ", 1, {}}, {3, "1. Intro", 1, {}},      {0, "Intro text.", 1, {}},
      {1, "Reference", 1, {}},    {2, "Options", 1, {}},       {0, "Options text.", 1, {}},
      {3, "Options", 1, {}},      {0, "More options.", 1, {}},
  };
  // Only a repeat right under its twin goes: the same words further down
  // ("Options" under "Options" with text between) are a section of their own.
  EXPECT_EQ(outline_of(blocks),
            (std::vector<std::string>{"1 Manual", "1 Quick Start", "2 1. Intro", "1 Reference",
                                      "2 Options", "3 Options"}));
}

TEST(BuildChapters, OnlyEmptyHeadingsIsAnEmptyDocument) {
  std::string title;
  EXPECT_THROW((void)detail::build_chapters({{1, "A", 1, {}}, {2, "B", 1, {}}}, title, {}),
               ConvertError);
}

}  // namespace
}  // namespace sonvera::convert
