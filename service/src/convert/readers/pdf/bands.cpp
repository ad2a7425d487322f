// Bands and reading order of a page (see bands.hpp).
#include "convert/readers/pdf/bands.hpp"

#include <algorithm>
#include <cmath>

namespace sonvera::convert::detail {

namespace {

constexpr double kSameCut = 12;  // points a gutter may wander within one band

std::vector<double> cuts_at(const std::vector<Gutter>& gutters, std::size_t row) {
  std::vector<double> out;
  for (const auto& g : gutters)
    if (g.first_row <= row && row <= g.last_row) out.push_back(g.middle());
  std::sort(out.begin(), out.end());
  return out;
}

// The cuts `a` and `b` share (within a few points), at a's positions.
std::vector<double> shared_cuts(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (double x : a)
    if (std::any_of(b.begin(), b.end(), [&](double y) { return std::fabs(x - y) <= kSameCut; }))
      out.push_back(x);
  return out;
}

}  // namespace

std::vector<Band> page_bands(const std::vector<WordBox>& words, const std::vector<TextRow>& rows,
                             const std::vector<Gutter>& gutters) {
  // Rows with the same gutters form a band. A gutter that only some rows of
  // a band have (between the cells of a table set in one column) does not
  // start another: the band keeps the gutters all its rows share, so its
  // columns read on past the table.
  // But a gutter that starts here and runs on past every gutter of the band
  // begins a band of its own: the band's gutter was the white beside a
  // short block (a centred author list), the new one is the page's.
  const auto reach = [&](double cut) {
    std::size_t last = 0;
    for (const auto& g : gutters)
      if (std::fabs(g.middle() - cut) <= kSameCut) last = std::max(last, g.last_row);
    return last;
  };
  std::vector<Band> bands;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto cuts = cuts_at(gutters, r);
    if (!bands.empty()) {
      Band& band = bands.back();
      const bool both_empty = band.cuts.empty() && cuts.empty();
      auto shared = shared_cuts(band.cuts, cuts);
      std::size_t band_reach = 0;
      for (double c : band.cuts) band_reach = std::max(band_reach, reach(c));
      const bool outrun = std::any_of(cuts.begin(), cuts.end(), [&](double c) {
        return shared_cuts({c}, band.cuts).empty() && reach(c) > band_reach;
      });
      if (both_empty || (!shared.empty() && !outrun)) {
        band.cuts = std::move(shared);
        band.last_row = r;
        continue;
      }
    }
    Band b;
    b.first_row = b.last_row = r;
    b.cuts = std::move(cuts);
    bands.push_back(std::move(b));
  }
  for (auto& band : bands) {
    band.columns.resize(band.cuts.size() + 1);
    for (std::size_t r = band.first_row; r <= band.last_row; ++r) {
      std::vector<std::vector<std::size_t>> parts(band.columns.size());
      for (std::size_t id : rows[r].words) {
        // A word run over a cut (an overfull line) belongs where it starts.
        const double centre = (words[id].left + words[id].right) / 2;
        auto col = static_cast<std::size_t>(
            std::upper_bound(band.cuts.begin(), band.cuts.end(), centre) - band.cuts.begin());
        if (col > 0 && words[id].left < band.cuts[col - 1]) --col;
        parts[col].push_back(id);
      }
      for (std::size_t c = 0; c < parts.size(); ++c)
        if (!parts[c].empty()) band.columns[c].push_back(std::move(parts[c]));
    }
  }
  return bands;
}

std::vector<PlacedLine> reading_order(const std::vector<Band>& bands) {
  std::vector<PlacedLine> out;
  for (std::size_t b = 0; b < bands.size(); ++b)
    for (std::size_t c = 0; c < bands[b].columns.size(); ++c)
      for (const auto& line : bands[b].columns[c])
        out.push_back({line, b, c, bands[b].columns.size()});
  return out;
}

std::vector<PlacedLine> layout_page(const std::vector<WordBox>& words) {
  const auto rows = text_rows(words);
  return reading_order(page_bands(words, rows, find_gutters(words, rows)));
}

}  // namespace sonvera::convert::detail
