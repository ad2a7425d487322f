// A page in reading order: horizontal bands (a full-width title block, an
// abstract, a figure across both columns, a stretch of two-column text), each
// band's columns left to right, each column's lines top to bottom. A column
// that goes on past a band (or onto the next page) simply continues there:
// bands are read in turn, so the text comes out in the order it was set.
#pragma once

#include <cstddef>
#include <vector>

#include "convert/readers/pdf/columns.hpp"

namespace sonvera::convert::detail {

struct Band {
  std::size_t first_row = 0, last_row = 0;  // indices into the page's rows
  std::vector<double> cuts;                 // where columns meet, left to right
  // columns → lines top to bottom → words left to right (indices into the words)
  std::vector<std::vector<std::vector<std::size_t>>> columns;
};

// Rows that share the same gutters (within a few points) form one band; a row
// that crosses a gutter ends it and starts a band of one column.
std::vector<Band> page_bands(const std::vector<WordBox>& words, const std::vector<TextRow>& rows,
                             const std::vector<Gutter>& gutters);

// Where one line of the page stands in its layout, for the readers that
// follow: which band and column, and how many columns that band has.
struct PlacedLine {
  std::vector<std::size_t> words;
  std::size_t band = 0, column = 0, columns = 1;
};

// Bands top to bottom, columns left to right, lines top to bottom.
std::vector<PlacedLine> reading_order(const std::vector<Band>& bands);

// All of the above for one page's words.
std::vector<PlacedLine> layout_page(const std::vector<WordBox>& words);

}  // namespace sonvera::convert::detail
