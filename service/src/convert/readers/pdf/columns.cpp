// Rows and gutters of a page (see columns.hpp).
#include "convert/readers/pdf/columns.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace sonvera::convert::detail {

namespace {

constexpr std::size_t kMinRows = 5;
constexpr double kInner = 0.15;        // share of the width at either edge where no gutter stands
constexpr double kFilled = 0.6;        // share of its side a row's text spans to count as filled
constexpr std::size_t kSupported = 6;  // tenths of one-sided rows that fill their side
constexpr double kSameColumn = 24;     // points apart that gutters of one pair of columns lie

double height(const WordBox& w) { return std::max(0.5, w.bottom - w.top); }

}  // namespace

std::vector<TextRow> text_rows(const std::vector<WordBox>& words) {
  std::vector<std::size_t> order(words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return words[a].bottom < words[b].bottom; });
  struct Open {
    TextRow row;
    double ref_top, ref_bottom;
  };
  std::vector<Open> open;
  for (std::size_t i : order) {
    const WordBox& w = words[i];
    Open* into = nullptr;
    // The last few rows only: a page's rows arrive in baseline order.
    for (auto it = open.rbegin(); it != open.rend() && it - open.rbegin() < 3; ++it) {
      const double overlap = std::min(it->ref_bottom, w.bottom) - std::max(it->ref_top, w.top);
      if (overlap >= 0.5 * std::min(height(w), it->ref_bottom - it->ref_top)) {
        into = &*it;
        break;
      }
    }
    if (into == nullptr) {
      open.push_back({TextRow{w.top, w.bottom, {}}, w.top, w.bottom});
      into = &open.back();
    }
    // The tallest word so far stands for the row's line of type.
    if (height(w) > into->ref_bottom - into->ref_top) {
      into->ref_top = w.top;
      into->ref_bottom = w.bottom;
    }
    into->row.top = std::min(into->row.top, w.top);
    into->row.bottom = std::max(into->row.bottom, w.bottom);
    into->row.words.push_back(i);
  }
  std::vector<TextRow> rows;
  rows.reserve(open.size());
  for (auto& o : open) {
    std::stable_sort(o.row.words.begin(), o.row.words.end(),
                     [&](std::size_t a, std::size_t b) { return words[a].left < words[b].left; });
    rows.push_back(std::move(o.row));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TextRow& a, const TextRow& b) { return a.bottom < b.bottom; });
  return rows;
}

namespace {

// Where gutters are looked for: the text's extent, sampled one point apart
// across its middle, and the narrowest white that counts.
struct Samples {
  double lo = 0, hi = 0;  // the text's left and right ends
  double em = 0;          // the words' middle height
  double min_strip = 0;   // white narrower than this between rows of words is a river
  double x0 = 0;
  std::size_t count = 0;
  double x(std::size_t i) const { return x0 + static_cast<double>(i); }
};

std::optional<Samples> sample_span(const std::vector<WordBox>& words) {
  Samples s;
  s.lo = words.front().left;
  s.hi = words.front().right;
  std::vector<double> heights;
  for (const auto& w : words) {
    s.lo = std::min(s.lo, w.left);
    s.hi = std::max(s.hi, w.right);
    heights.push_back(height(w));
  }
  const double width = s.hi - s.lo;
  if (width < 72) return std::nullopt;
  std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                   heights.end());
  s.em = heights[heights.size() / 2];
  s.min_strip = 0.6 * s.em;
  s.x0 = s.lo + kInner * width;
  s.count = static_cast<std::size_t>(std::floor((1 - 2 * kInner) * width)) + 1;
  return s;
}

using Grid = std::vector<std::vector<char>>;  // rows × samples

// Per row and sample: white there, and whether the row's text fills the
// side left (right) of it.
struct RowSamples {
  Grid white, fills_left, fills_right, both_sides;
};

RowSamples sample_rows(const std::vector<WordBox>& words, const std::vector<TextRow>& rows,
                       const Samples& span) {
  const std::size_t n = rows.size();
  RowSamples g{Grid(n, std::vector<char>(span.count, 1)), Grid(n, std::vector<char>(span.count, 0)),
               Grid(n, std::vector<char>(span.count, 0)),
               Grid(n, std::vector<char>(span.count, 0))};
  for (std::size_t r = 0; r < n; ++r) {
    const auto& ids = rows[r].words;
    for (std::size_t i = 0; i < span.count; ++i) {
      const double x = span.x(i);
      double left_lo = 1e9, left_hi = -1e9, right_lo = 1e9, right_hi = -1e9;
      for (std::size_t id : ids) {
        const WordBox& w = words[id];
        if (w.left - 0.5 <= x && x <= w.right + 0.5) {
          g.white[r][i] = 0;
          break;
        }
        if (w.right < x) {
          left_lo = std::min(left_lo, w.left);
          left_hi = std::max(left_hi, w.right);
        } else {
          right_lo = std::min(right_lo, w.left);
          right_hi = std::max(right_hi, w.right);
        }
      }
      if (!g.white[r][i]) continue;
      g.fills_left[r][i] = left_hi - left_lo >= kFilled * (x - span.lo);
      g.fills_right[r][i] = right_hi - right_lo >= kFilled * (span.hi - x);
      g.both_sides[r][i] = left_hi > left_lo - 1 && right_hi > right_lo - 1;
    }
  }
  return g;
}

// Stretches of white rows at each sample, kept when the text fills each
// side on three rows at least, and on most rows fills the sides they have.
// Where most rows have text on both sides, each side filled counts (eight
// in ten of them), which keeps a table with a short column in one piece;
// where the columns do not share baselines most rows have one side, and a
// row counts when it fills that one.
// Each stretch within a run of white is judged on its own: down a whole
// page the gutter also passes headings, short last lines and a listing in
// one column, which fill neither side, and those must not undo the
// stretches of full text around them.
Grid supported_samples(const RowSamples& g, std::size_t n, std::size_t samples) {
  Grid valid(n, std::vector<char>(samples, 0));
  std::vector<std::size_t> left_sum(n + 1), right_sum(n + 1), either_sum(n + 1), both_sum(n + 1);
  for (std::size_t i = 0; i < samples; ++i) {
    for (std::size_t r = 0; r < n;) {
      if (!g.white[r][i]) {
        ++r;
        continue;
      }
      const std::size_t a = r;
      left_sum[a] = right_sum[a] = either_sum[a] = both_sum[a] = 0;
      for (; r < n && g.white[r][i]; ++r) {
        left_sum[r + 1] = left_sum[r] + static_cast<std::size_t>(g.fills_left[r][i]);
        right_sum[r + 1] = right_sum[r] + static_cast<std::size_t>(g.fills_right[r][i]);
        either_sum[r + 1] =
            either_sum[r] + static_cast<std::size_t>(g.fills_left[r][i] | g.fills_right[r][i]);
        both_sum[r + 1] = both_sum[r] + static_cast<std::size_t>(g.both_sides[r][i]);
      }
      const auto holds = [&](std::size_t s, std::size_t e) {
        const std::size_t left = left_sum[e] - left_sum[s], right = right_sum[e] - right_sum[s];
        if (left < 3 || right < 3) return false;
        if (2 * (both_sum[e] - both_sum[s]) >= e - s) return (left + right) * 10 >= (e - s) * 8;
        return (either_sum[e] - either_sum[s]) * 10 >= (e - s) * kSupported;
      };
      std::size_t covered = a;  // rows before this are marked already
      for (std::size_t s = a; s + kMinRows <= r; ++s) {
        std::size_t reach = s;
        for (std::size_t e = r; e >= s + kMinRows; --e)
          if (holds(s, e)) {
            reach = e;
            break;
          }
        for (std::size_t k = std::max(s, covered); k < reach; ++k) valid[k][i] = 1;
        covered = std::max(covered, reach);
      }
    }
  }
  return valid;
}

// Row by row, strips of valid samples; a strip that overlaps one of the
// row above continues it, narrowed to the white both share.
std::vector<Gutter> trace_strips(const Grid& valid, const Samples& span) {
  const std::size_t n = valid.size();
  std::vector<Gutter> done, open;
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<Gutter> next;
    for (std::size_t i = 0; i < span.count;) {
      if (!valid[r][i]) {
        ++i;
        continue;
      }
      const std::size_t a = i;
      while (i < span.count && valid[r][i]) ++i;
      const double left = span.x(a), right = span.x(i - 1);
      Gutter g{left, right, r, r};
      for (auto& o : open) {
        const double l = std::max(o.left, left), h = std::min(o.right, right);
        if (o.last_row + 1 == r && h - l >= span.min_strip) {
          g = {l, h, o.first_row, r};
          o.last_row = n;  // taken
          break;
        }
      }
      next.push_back(g);
    }
    for (auto& o : open)
      if (o.last_row != n) done.push_back(o);
    open = std::move(next);
  }
  for (auto& o : open) done.push_back(o);
  std::erase_if(done, [&](const Gutter& g) {
    return g.last_row - g.first_row + 1 < kMinRows || g.right - g.left < span.min_strip;
  });
  return done;
}

// Whether gutter `g`, within the rows of `outer`, separates filled text on
// its own side of that one too.
bool holds_within(const Gutter& g, const Gutter& outer, const std::vector<WordBox>& words,
                  const std::vector<TextRow>& rows, const Samples& span) {
  const bool left_of = g.right < outer.left;
  const double bound_lo = left_of ? span.lo : outer.right;
  const double bound_hi = left_of ? outer.left : span.hi;
  std::size_t left = 0, right = 0;
  for (std::size_t r = g.first_row; r <= g.last_row; ++r) {
    double l_lo = 1e9, l_hi = -1e9, r_lo = 1e9, r_hi = -1e9;
    for (std::size_t id : rows[r].words) {
      const WordBox& w = words[id];
      if (w.left < bound_lo - 1 || w.right > bound_hi + 1) continue;
      if (w.right < g.left) {
        l_lo = std::min(l_lo, w.left);
        l_hi = std::max(l_hi, w.right);
      } else if (w.left > g.right) {
        r_lo = std::min(r_lo, w.left);
        r_hi = std::max(r_hi, w.right);
      }
    }
    left += l_hi - l_lo >= kFilled * (g.left - bound_lo) ? 1 : 0;
    right += r_hi - r_lo >= kFilled * (bound_hi - g.right) ? 1 : 0;
  }
  const std::size_t len = g.last_row - g.first_row + 1;
  return !(left < 3 || right < 3 || (left + right) * 10 < len * 8);
}

// Two gutters side by side with nothing between them but a narrow column
// of numbers (the page numbers of a contents list, right-aligned to its
// column) are one: the numbers go with the column they stand closer to,
// and only the gutter beyond them stays. Between the gutters of a table
// (three or more down the same rows) a column of numbers is a column.
void merge_beside_numbers(std::vector<Gutter>& gutters, const std::vector<WordBox>& words,
                          const std::vector<TextRow>& rows, const Samples& span) {
  const auto shared = [](const Gutter& x, const Gutter& y) {
    const std::size_t first = std::max(x.first_row, y.first_row);
    const std::size_t last = std::min(x.last_row, y.last_row);
    return first > last ? std::size_t{0} : last - first + 1;
  };
  std::vector<bool> drop(gutters.size(), false);
  for (std::size_t a = 0; a < gutters.size(); ++a)
    for (std::size_t b = 0; b < gutters.size(); ++b) {
      const Gutter& l = gutters[a];
      const Gutter& r = gutters[b];
      const std::size_t both = shared(l, r);
      const std::size_t shorter = std::min(l.last_row - l.first_row, r.last_row - r.first_row) + 1;
      if (a == b || l.right >= r.left || both * 2 < shorter) continue;
      const bool third = std::any_of(gutters.begin(), gutters.end(), [&](const Gutter& o) {
        return &o != &l && &o != &r && shared(o, l) * 2 >= both && shared(o, r) * 2 >= both;
      });
      if (third) continue;
      // The numbers between: how far their left and their right ends spread.
      double left_lo = 1e9, left_hi = -1e9, right_lo = 1e9, right_hi = -1e9;
      bool numbers_only = true;
      std::size_t found = 0;
      const std::size_t first = std::max(l.first_row, r.first_row);
      for (std::size_t row = first; row < first + both; ++row)
        for (std::size_t id : rows[row].words) {
          const WordBox& w = words[id];
          if (w.right <= l.right || w.left >= r.left) continue;
          numbers_only = numbers_only && w.number;
          left_lo = std::min(left_lo, w.left);
          left_hi = std::max(left_hi, w.left);
          right_lo = std::min(right_lo, w.right);
          right_hi = std::max(right_hi, w.right);
          ++found;
        }
      if (!numbers_only || found < kMinRows || right_hi - left_lo > 3 * span.em) continue;
      // Set flush with one side, they belong to it; centred, to the nearer.
      const double left_spread = left_hi - left_lo, right_spread = right_hi - right_lo;
      const bool with_left = left_spread != right_spread ? right_spread < left_spread
                                                         : left_lo - l.right > r.left - right_hi;
      drop[with_left ? a : b] = true;
    }
  std::vector<Gutter> kept;
  for (std::size_t i = 0; i < gutters.size(); ++i)
    if (!drop[i]) kept.push_back(gutters[i]);
  gutters = std::move(kept);
}

// Row `r` goes on with gutter `g` although its white is gone: the rows
// fill both sides, and whatever stands in the white is a word of the left
// column run over into the right one (an overfull line), printed over the
// right column's first word, which starts where that column's lines do.
bool overrun(const Gutter& g, std::size_t r, double margin, const std::vector<WordBox>& words,
             const std::vector<TextRow>& rows) {
  const auto& ids = rows[r].words;
  bool crossed = false;
  for (std::size_t id : ids) {
    const WordBox& w = words[id];
    if (w.right < g.left || w.left > g.right) continue;
    if (std::fabs(w.left - margin) <= 2) continue;  // the right column's first word
    if (w.left >= g.left) return false;
    const bool over_first = std::any_of(ids.begin(), ids.end(), [&](std::size_t o) {
      return std::fabs(words[o].left - margin) <= 2 && words[o].left < w.right;
    });
    if (!over_first) return false;
    crossed = true;
  }
  return crossed;
}

// A gutter goes on up and down through rows that only an overfull line
// interrupts, and the white rows around them.
void extend_through_overruns(std::vector<Gutter>& gutters, const std::vector<WordBox>& words,
                             const std::vector<TextRow>& rows) {
  for (auto& g : gutters) {
    // Where the right column's lines start: the leftmost start past the white.
    double margin = 1e9;
    for (std::size_t r = g.first_row; r <= g.last_row; ++r)
      for (std::size_t id : rows[r].words)
        if (words[id].left >= g.right) margin = std::min(margin, words[id].left);
    if (margin == 1e9) continue;
    const auto passes = [&](std::size_t r, bool& over) {
      if (overrun(g, r, margin, words, rows)) return over = true;
      return std::none_of(rows[r].words.begin(), rows[r].words.end(), [&](std::size_t id) {
        return words[id].right >= g.left && words[id].left <= g.right;
      });
    };
    bool over = false;
    std::size_t last = g.last_row;
    while (last + 1 < rows.size() && passes(last + 1, over)) ++last;
    if (over) g.last_row = last;
    over = false;
    std::size_t first = g.first_row;
    while (first > 0 && passes(first - 1, over)) --first;
    if (over) g.first_row = first;
  }
}

// The two columns beside gutter `g`, from its rows: where the lines on its
// left start and end, and where those on its right start (justified lines
// share their ends; a display or a short last line does not).
struct ColumnEdges {
  double margin = 0, white_lo = 0, white_hi = 0;
};

std::optional<ColumnEdges> column_edges(const Gutter& g, const std::vector<WordBox>& words,
                                        const std::vector<TextRow>& rows) {
  std::vector<double> margins, ends, starts;
  for (std::size_t r = g.first_row; r <= g.last_row; ++r) {
    double first = 1e9, end = -1e9, start = 1e9;
    for (std::size_t id : rows[r].words) {
      const WordBox& w = words[id];
      if (w.right <= g.middle()) end = std::max(end, w.right);
      if (w.left >= g.middle()) start = std::min(start, w.left);
      first = std::min(first, w.left);
    }
    if (end > -1e9) ends.push_back(end);
    if (start < 1e9) starts.push_back(start);
    if (end > -1e9) margins.push_back(first);
  }
  // The leftmost (rightmost) position that a quarter of the lines share.
  const auto shared = [](std::vector<double> v, bool rightmost) -> std::optional<double> {
    std::sort(v.begin(), v.end());
    if (rightmost) std::reverse(v.begin(), v.end());
    const auto need = static_cast<long>(std::max<std::size_t>(3, v.size() / 4));
    for (double x : v)
      if (std::count_if(v.begin(), v.end(), [&](double y) { return std::fabs(x - y) <= 1; }) >=
          need)
        return x;
    return std::nullopt;
  };
  const auto margin = shared(margins, false), lo = shared(ends, true), hi = shared(starts, false);
  if (!margin || !lo || !hi) return std::nullopt;
  return ColumnEdges{*margin, *lo, *hi};
}

// Rows first..last of a display across the columns beside gutter `g`
// that row `seed` stands in, if it is one. Something of it stands in the
// white between the columns; none of its rows starts where a column's lines
// do; and both columns stop above it and resume below it. A line that
// merely runs long into the gutter (an overfull line) is a column's line.
std::optional<std::pair<std::size_t, std::size_t>> wide_display(const ColumnEdges& c,
                                                                std::size_t seed,
                                                                const std::vector<WordBox>& words,
                                                                const std::vector<TextRow>& rows,
                                                                double em) {
  const double slack = 1.5;
  const auto any = [&](std::size_t r, auto&& pred) {
    return std::any_of(rows[r].words.begin(), rows[r].words.end(),
                       [&](std::size_t id) { return pred(words[id]); });
  };
  const auto crosses = [&](const WordBox& w) {
    return w.left < c.white_hi - slack && w.right > c.white_lo + slack;
  };
  const auto starts_column = [&](const WordBox& w) {
    return std::fabs(w.left - c.margin) <= slack || std::fabs(w.left - c.white_hi) <= slack;
  };
  const auto in_display = [&](std::size_t r) { return !any(r, starts_column); };
  if (!any(seed, crosses) || !in_display(seed)) return std::nullopt;
  std::size_t first = seed, last = seed;
  double top = rows[seed].top, bottom = rows[seed].bottom;
  while (first > 0 && rows[first - 1].bottom >= top - 0.25 * em && in_display(first - 1))
    top = std::min(top, rows[--first].top);
  while (last + 1 < rows.size() && rows[last + 1].top <= bottom + 0.25 * em &&
         in_display(last + 1)) {
    bottom = std::max(bottom, rows[++last].bottom);
    top = std::min(top, rows[last].top);
  }
  // White from the run to the nearest line of one column, above or below;
  // none where that column has no line there to stop or resume.
  const auto clear = [&](bool left_column, bool above) {
    const auto in_column = [&](const WordBox& w) {
      return left_column ? w.right <= c.white_lo + slack : w.left >= c.white_hi - slack;
    };
    if (above) {
      for (std::size_t r = first; r-- > 0;)
        if (any(r, in_column)) return top - rows[r].bottom;
    } else {
      for (std::size_t r = last + 1; r < rows.size(); ++r)
        if (any(r, in_column)) return rows[r].top - bottom;
    }
    return -1.0;
  };
  const double gap = 0.6 * em;
  for (bool left_column : {true, false})
    for (bool above : {true, false})
      if (clear(left_column, above) < gap) return std::nullopt;
  return std::pair{first, last};
}

// A display set across both columns (a wide equation between two stretches
// of two-column text) leaves white at the gutter by chance, between its
// symbols, so the gutter seems to run on through it and its halves would be
// read with the columns. The gutters stop above it and go on below it, so
// that it is a band of its own.
void split_at_wide_displays(std::vector<Gutter>& gutters, const std::vector<WordBox>& words,
                            const std::vector<TextRow>& rows, const Samples& span) {
  std::vector<std::pair<std::size_t, std::size_t>> displays;
  for (const auto& g : gutters) {
    // Between the columns of a page, not the cells of a table.
    const bool lone = std::none_of(gutters.begin(), gutters.end(), [&](const Gutter& o) {
      return &o != &g && o.first_row <= g.last_row && g.first_row <= o.last_row &&
             std::fabs(o.middle() - g.middle()) > kSameColumn;
    });
    if (!lone) continue;
    const auto edges = column_edges(g, words, rows);
    if (!edges || edges->white_hi - edges->white_lo < span.min_strip) continue;
    for (std::size_t r = g.first_row; r <= g.last_row; ++r)
      if (const auto d = wide_display(*edges, r, words, rows, span.em)) {
        displays.push_back(*d);
        r = d->second;
      }
  }
  for (const auto& [first, last] : displays) {
    std::vector<Gutter> split;
    for (const auto& g : gutters) {
      if (g.last_row < first || g.first_row > last) {
        split.push_back(g);
        continue;
      }
      if (g.first_row < first) split.push_back({g.left, g.right, g.first_row, first - 1});
      if (g.last_row > last) split.push_back({g.left, g.right, last + 1, g.last_row});
    }
    gutters = std::move(split);
  }
}

}  // namespace

std::vector<Gutter> find_gutters(const std::vector<WordBox>& words,
                                 const std::vector<TextRow>& rows) {
  if (rows.size() < kMinRows || words.empty()) return {};
  const auto span = sample_span(words);
  if (!span) return {};
  const Grid valid = supported_samples(sample_rows(words, rows, *span), rows.size(), span->count);
  std::vector<Gutter> done = trace_strips(valid, *span);
  merge_beside_numbers(done, words, rows, *span);
  extend_through_overruns(done, words, rows);
  split_at_wide_displays(done, words, rows, *span);
  // A gutter within the rows of another must separate filled text on its
  // own side of that one too: short lines of a display in one column beside
  // the full other column leave white that is no gutter.
  std::vector<Gutter> kept;
  for (const auto& g : done) {
    const bool ok = std::all_of(done.begin(), done.end(), [&](const Gutter& outer) {
      return &outer == &g || outer.first_row > g.first_row || outer.last_row < g.last_row ||
             holds_within(g, outer, words, rows, *span);
    });
    if (ok) kept.push_back(g);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Gutter& a, const Gutter& b) {
    return a.first_row != b.first_row ? a.first_row < b.first_row : a.left < b.left;
  });
  return kept;
}

}  // namespace sonvera::convert::detail
