// Where a page's text stands: rows of words on one baseline, and the gutters
// between columns, found from the text's own geometry. A gutter is a strip of
// white that runs down a stretch of rows with text filling both sides of it;
// the white between words moves from row to row, and the cells of a table
// or the labels of a list do not fill their side, so neither counts.
// Pure functions over boxes, so each rule can be tried on a few made-up words.
#pragma once

#include <cstddef>
#include <vector>

namespace sonvera::convert::detail {

struct WordBox {
  double left = 0, top = 0, right = 0, bottom = 0;  // y grows downwards
  bool number = false;                              // digits only: a page number, a label
};

// Words sharing a baseline, left to right, whatever column they stand in.
struct TextRow {
  double top = 0, bottom = 0;
  std::vector<std::size_t> words;  // indices into the page's words
};

// Rows top to bottom. A word joins a row when half its height or more lies
// within the row's tallest word, so raised marks and indices stay on their line.
std::vector<TextRow> text_rows(const std::vector<WordBox>& words);

// White between columns over rows first_row..last_row (indices into the
// rows). `left`/`right` bound the strip that stays white on all those rows.
struct Gutter {
  double left = 0, right = 0;
  std::size_t first_row = 0, last_row = 0;
  double middle() const { return (left + right) / 2; }
};

// Gutters of a page, top to bottom and left to right within a stretch.
// A stretch is five rows at least; a gutter stands in the middle 70 % of the
// text's width, so that ragged ends and indents never make one.
std::vector<Gutter> find_gutters(const std::vector<WordBox>& words,
                                 const std::vector<TextRow>& rows);

}  // namespace sonvera::convert::detail
