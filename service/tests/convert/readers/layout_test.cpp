// Page layout: gutters, bands and reading order from word boxes alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/readers/pdf/bands.hpp"
#include "convert/readers/pdf/columns.hpp"

namespace sonvera::convert::detail {
namespace {

// A made-up page: each printed line is a run of words between two x
// positions on one baseline, justified (the white between words differs from
// line to line, as in real type). Every word remembers which line it is from.
struct Page {
  std::vector<WordBox> words;
  std::vector<int> line_of;
  int lines = 0;

  int line(double left, double right, double baseline, int words_in_line = 8, double size = 10) {
    const int id = lines++;
    const double gap = 2.5 + (id * 7 % 5) * 0.6;
    const double w = (right - left - gap * (words_in_line - 1)) / words_in_line;
    // Word starts moved a little, differently on every line.
    std::vector<double> starts;
    for (int k = 0; k < words_in_line; ++k)
      starts.push_back(left + k * (w + gap) + (k > 0 ? ((id * 3 + k * 5) % 7 - 3) * 0.08 * w : 0));
    for (int k = 0; k < words_in_line; ++k) {
      const double end = k + 1 < words_in_line ? starts[k + 1] - gap : right;
      words.push_back({starts[k], baseline - size, end, baseline});
      line_of.push_back(id);
    }
    return id;
  }

  // One printed line of given word extents, as a display sets them.
  int spans(std::initializer_list<std::pair<double, double>> xs, double top, double bottom) {
    const int id = lines++;
    for (auto [l, r] : xs) {
      words.push_back({l, top, r, bottom});
      line_of.push_back(id);
    }
    return id;
  }

  // Lines in the order the layout reads them; -1 for a line mixing two.
  std::vector<int> order() const {
    std::vector<int> out;
    for (const auto& l : layout_page(words)) {
      int id = line_of[l.words.front()];
      for (auto w : l.words)
        if (line_of[w] != id) id = -1;
      out.push_back(id);
    }
    return out;
  }
};

std::vector<int> ids(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (auto [a, b] : ranges)
    for (int i = a; i <= b; ++i) out.push_back(i);
  return out;
}

struct Case {
  std::string name;
  Page page;
  std::vector<int> want;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  {
    Page p;
    for (int i = 0; i < 30; ++i) p.line(72, 540, 100 + i * 12, 12);
    out.push_back({"one column", p, ids({{0, 29}})});
  }
  {
    Page p;  // left lines 0..29, right 30..59, sharing baselines
    for (int i = 0; i < 30; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 30; ++i) p.line(312, 540, 100 + i * 12);
    out.push_back({"two columns", p, ids({{0, 29}, {30, 59}})});
  }
  {
    Page p;  // the right column set half a line lower
    for (int i = 0; i < 30; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 30; ++i) p.line(312, 540, 106 + i * 12);
    out.push_back({"two columns, baselines apart", p, ids({{0, 29}, {30, 59}})});
  }
  {
    Page p;  // centred title block, then two columns
    p.line(180, 430, 60, 5, 16);
    p.line(150, 460, 84, 6);
    p.line(200, 410, 96, 4);
    for (int i = 0; i < 25; ++i) p.line(72, 300, 130 + i * 12);
    for (int i = 0; i < 25; ++i) p.line(312, 540, 130 + i * 12);
    out.push_back({"title block over two columns", p, ids({{0, 2}, {3, 27}, {28, 52}})});
  }
  {
    Page p;  // a caption across both columns interrupts them
    for (int i = 0; i < 10; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 10; ++i) p.line(312, 540, 100 + i * 12);
    p.line(72, 540, 230, 14);
    p.line(72, 400, 242, 9);
    for (int i = 0; i < 10; ++i) p.line(72, 300, 270 + i * 12);
    for (int i = 0; i < 10; ++i) p.line(312, 540, 270 + i * 12);
    out.push_back({"wide caption between two-column stretches", p,
                   ids({{0, 9}, {10, 19}, {20, 21}, {22, 31}, {32, 41}})});
  }
  {
    // An equation set across both columns, between two stretches of them:
    // between its symbols the white falls where the gutter is, and one
    // bracket stands in it.
    Page p;
    for (int i = 0; i < 10; ++i) p.line(72, 299, 100 + i * 12);
    for (int i = 0; i < 10; ++i) p.line(317, 540, 100 + i * 12);
    p.spans({{130, 296}, {302, 309.5}, {350, 487}}, 222, 240);
    for (int i = 0; i < 10; ++i) p.line(72, 299, 280 + i * 12);
    for (int i = 0; i < 10; ++i) p.line(317, 540, 280 + i * 12);
    out.push_back({"wide equation between two-column stretches", p,
                   ids({{0, 9}, {10, 19}, {20, 20}, {21, 30}, {31, 40}})});
  }
  {
    // An equation too wide for the left column runs on into the gutter,
    // while the right column's lines go on beside it.
    Page p;
    for (int i = 0; i < 10; ++i) p.line(72, 299, 100 + i * 12);
    p.spans({{150, 230}, {236, 306}}, 222, 234);
    for (int i = 0; i < 10; ++i) p.line(72, 299, 256 + i * 12);
    for (int i = 0; i < 23; ++i) p.line(317, 540, 100 + i * 12);
    out.push_back({"equation in one column run into the gutter", p, ids({{0, 43}})});
  }
  {
    Page p;
    for (int i = 0; i < 20; ++i) p.line(72, 220, 100 + i * 12, 5);
    for (int i = 0; i < 20; ++i) p.line(232, 380, 100 + i * 12, 5);
    for (int i = 0; i < 20; ++i) p.line(392, 540, 100 + i * 12, 5);
    out.push_back({"three columns", p, ids({{0, 19}, {20, 39}, {40, 59}})});
  }
  {
    Page p;  // the left column ends early, as on a last page
    for (int i = 0; i < 8; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 30; ++i) p.line(312, 540, 100 + i * 12);
    out.push_back({"left column shorter", p, ids({{0, 7}, {8, 37}})});
  }
  {
    Page p;  // short lines of a display in the left column beside the full right one
    for (int i = 0; i < 8; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 7; ++i) p.line(90, 150 + (i % 3) * 20, 196 + i * 12, 3);
    for (int i = 0; i < 8; ++i) p.line(72, 300, 280 + i * 12);
    for (int i = 0; i < 23; ++i) p.line(312, 540, 100 + i * 12);
    out.push_back({"display in one column", p, ids({{0, 22}, {23, 45}})});
  }
  {
    // Down a whole page beside the full right column (set half a line
    // lower), the left one holds a long listing whose short lines fill
    // nothing, and a heading.
    Page p;
    p.line(72, 160, 100, 3);
    for (int i = 0; i < 10; ++i) p.line(72, 300, 112 + i * 12);
    for (int i = 0; i < 16; ++i) p.line(90, 140 + (i % 4) * 10, 232 + i * 12, 2);
    for (int i = 0; i < 10; ++i) p.line(72, 300, 424 + i * 12);
    for (int i = 0; i < 37; ++i) p.line(312, 540, 106 + i * 12);
    out.push_back({"listing down one column", p, ids({{0, 36}, {37, 73}})});
  }
  {
    Page p;  // a table with a gap between its cells in the right column
    for (int i = 0; i < 24; ++i) p.line(72, 300, 100 + i * 12);
    for (int i = 0; i < 8; ++i) p.line(312, 540, 100 + i * 12);
    for (int i = 0; i < 8; ++i) {
      p.line(312, 400, 196 + i * 12, 4);
      p.line(440, 540, 196 + i * 12, 4);
    }
    for (int i = 0; i < 8; ++i) p.line(312, 540, 292 + i * 12);
    // The left column whole, then the right one, each table row read across.
    std::vector<int> want = ids({{0, 23}, {24, 31}});
    for (int i = 0; i < 8; ++i) want.push_back(-1);
    for (int i = 48; i <= 55; ++i) want.push_back(i);
    out.push_back({"table in the right column", p, want});
  }
  {
    Page p;  // one column of text around a table whose cells fill nothing
    for (int i = 0; i < 6; ++i) p.line(72, 540, 100 + i * 12, 12);
    for (int i = 0; i < 8; ++i) {
      p.line(100, 160, 180 + i * 12, 1);
      p.line(330, 380, 180 + i * 12, 1);
    }
    for (int i = 0; i < 6; ++i) p.line(72, 540, 290 + i * 12, 12);
    // Each table row is one line, read across; the cells stay in their row.
    std::vector<int> want = ids({{0, 5}});
    for (int i = 0; i < 8; ++i) want.push_back(-1);
    for (int i = 22; i <= 27; ++i) want.push_back(i);
    out.push_back({"table in one column", p, want});
  }
  return out;
}

TEST(PageLayout, ReadsBandByBandAndColumnByColumn) {
  for (const auto& c : cases()) EXPECT_EQ(c.page.order(), c.want) << c.name;
}

TEST(PageLayout, RiverOfSpacesIsNoGutter) {
  // Five lines whose white between two words stands at the same place, as
  // justification sometimes leaves it: narrower than a gutter.
  std::vector<WordBox> words;
  for (int i = 0; i < 6; ++i) {
    const double y = 100 + i * 12;
    words.push_back({72, y - 10, 300, y});
    words.push_back({303, y - 10, 540, y});
  }
  const auto rows = text_rows(words);
  EXPECT_TRUE(find_gutters(words, rows).empty());
}

TEST(PageLayout, RowsKeepRaisedMarksOnTheirLine) {
  // "x" with a raised "2" and a lowered index, then the next line.
  const std::vector<WordBox> words = {
      {72, 90, 80, 100}, {80, 87, 84, 94}, {84, 94, 88, 102}, {72, 102, 90, 112}};
  const auto rows = text_rows(words);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].words, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(rows[1].words, (std::vector<std::size_t>{3}));
}

TEST(PageLayout, AContentsListKeepsItsPageNumbers) {
  // Entries of a contents list with their page numbers right-aligned to the
  // column, beside a column of running text: the white between an entry and
  // its number is no gutter.
  Page p;
  std::vector<int> left, right;
  for (int i = 0; i < 12; ++i) {
    const double y = 100 + i * 12;
    const int id = p.line(72, 150 + (i % 4) * 25, y, 3);
    const double x = i >= 9 ? 284 : 290;  // "10", "11", "12" are wider
    p.words.push_back({x, y - 10, 298, y, true});
    p.line_of.push_back(id);
    left.push_back(id);
  }
  for (int i = 0; i < 12; ++i) right.push_back(p.line(320, 540, 100 + i * 12));
  std::vector<int> want = left;
  want.insert(want.end(), right.begin(), right.end());
  EXPECT_EQ(p.order(), want);
}

TEST(PageLayout, AGutterRunningOnPastTheBandsStartsABand) {
  // A centred block whose white at the left ends a few rows into the page's
  // two columns; the page's gutter starts there and runs to the foot. Each
  // row of the columns holds an entry, its page number and running text.
  std::vector<WordBox> words;
  for (int r = 0; r < 3; ++r) words.push_back({200, 100.0 + 12 * r, 400, 110.0 + 12 * r});
  for (int r = 3; r < 20; ++r) {
    const double y = 100.0 + 12 * r;
    words.push_back({60, y, 140, y + 10});
    words.push_back({262, y, 270, y + 10, true});
    words.push_back({300, y, 500, y + 10});
  }
  const auto rows = text_rows(words);
  ASSERT_EQ(rows.size(), 20u);
  const std::vector<Gutter> gutters = {{150, 162, 0, 5}, {284, 296, 3, 19}};
  const auto placed = reading_order(page_bands(words, rows, gutters));
  // The number beside each entry is read with it, not with the running text.
  for (const auto& l : placed) {
    const bool entry = std::find(l.words.begin(), l.words.end(), 3u) != l.words.end();
    if (entry) {
      EXPECT_EQ(l.words, (std::vector<std::size_t>{3, 4}));
    }
  }
}

TEST(PageLayout, AnOverfullLineRunIntoTheNextColumnStaysInItsOwn) {
  // Two columns; on two rows a word of the left column runs on over the
  // right column's first word (a line the typesetter could not break).
  Page p;
  std::vector<int> left, right;
  for (int i = 0; i < 14; ++i) {
    const double y = 100 + i * 12;
    if (i == 8 || i == 10) {
      left.push_back(p.line(72, 250, y, 6));
      p.words.push_back({252, y - 10, 340, y});  // "(optengsubmit:"
      p.line_of.push_back(left.back());
    } else {
      left.push_back(p.line(72, 300, y));
    }
  }
  for (int i = 0; i < 14; ++i) right.push_back(p.line(320, 540, 100 + i * 12));
  std::vector<int> want = left;
  want.insert(want.end(), right.begin(), right.end());
  EXPECT_EQ(p.order(), want);
}

TEST(PageLayout, GutterLiesBetweenTheColumns) {
  Page p;
  for (int i = 0; i < 12; ++i) p.line(72, 300, 100 + i * 12);
  for (int i = 0; i < 12; ++i) p.line(312, 540, 100 + i * 12);
  const auto rows = text_rows(p.words);
  const auto gutters = find_gutters(p.words, rows);
  ASSERT_EQ(gutters.size(), 1u);
  EXPECT_GE(gutters[0].left, 299);
  EXPECT_LE(gutters[0].right, 313);
  EXPECT_EQ(gutters[0].first_row, 0u);
  EXPECT_EQ(gutters[0].last_row, 11u);
}

}  // namespace
}  // namespace sonvera::convert::detail
