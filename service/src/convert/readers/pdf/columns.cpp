// Rows and gutters of a page (see columns.hpp).
#include "convert/readers/pdf/columns.hpp"

#include <algorithm>
#include <cmath>

namespace sonvera::convert::detail {

namespace {

constexpr std::size_t kMinRows = 5;
constexpr double kInner = 0.15;        // share of the width at either edge where no gutter stands
constexpr double kFilled = 0.6;        // share of its side a row's text spans to count as filled
constexpr std::size_t kSupported = 6;  // tenths of one-sided rows that fill their side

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

std::vector<Gutter> find_gutters(const std::vector<WordBox>& words,
                                 const std::vector<TextRow>& rows) {
  if (rows.size() < kMinRows || words.empty()) return {};
  double lo = words.front().left, hi = words.front().right;
  std::vector<double> heights;
  for (const auto& w : words) {
    lo = std::min(lo, w.left);
    hi = std::max(hi, w.right);
    heights.push_back(height(w));
  }
  const double width = hi - lo;
  if (width < 72) return {};
  std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                   heights.end());
  // White narrower than this between rows of words is a river, not a gutter.
  const double min_strip = 0.6 * heights[heights.size() / 2];
  const double x0 = lo + kInner * width;
  const auto samples = static_cast<std::size_t>(std::floor((1 - 2 * kInner) * width)) + 1;
  const auto x_at = [&](std::size_t i) { return x0 + static_cast<double>(i); };

  // Per row and sample: white there, and whether the row's text fills the
  // side left (right) of it.
  const std::size_t n = rows.size();
  std::vector<std::vector<char>> white(n, std::vector<char>(samples, 1));
  std::vector<std::vector<char>> fills_left(n, std::vector<char>(samples, 0));
  std::vector<std::vector<char>> fills_right(n, std::vector<char>(samples, 0));
  std::vector<std::vector<char>> both_sides(n, std::vector<char>(samples, 0));
  for (std::size_t r = 0; r < n; ++r) {
    const auto& ids = rows[r].words;
    for (std::size_t i = 0; i < samples; ++i) {
      const double x = x_at(i);
      double left_lo = 1e9, left_hi = -1e9, right_lo = 1e9, right_hi = -1e9;
      for (std::size_t id : ids) {
        const WordBox& w = words[id];
        if (w.left - 0.5 <= x && x <= w.right + 0.5) {
          white[r][i] = 0;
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
      if (!white[r][i]) continue;
      fills_left[r][i] = left_hi - left_lo >= kFilled * (x - lo);
      fills_right[r][i] = right_hi - right_lo >= kFilled * (hi - x);
      both_sides[r][i] = left_hi > left_lo - 1 && right_hi > right_lo - 1;
    }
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
  std::vector<std::vector<char>> valid(n, std::vector<char>(samples, 0));
  std::vector<std::size_t> left_sum(n + 1), right_sum(n + 1), either_sum(n + 1), both_sum(n + 1);
  for (std::size_t i = 0; i < samples; ++i) {
    for (std::size_t r = 0; r < n;) {
      if (!white[r][i]) {
        ++r;
        continue;
      }
      const std::size_t a = r;
      left_sum[a] = right_sum[a] = either_sum[a] = both_sum[a] = 0;
      for (; r < n && white[r][i]; ++r) {
        left_sum[r + 1] = left_sum[r] + static_cast<std::size_t>(fills_left[r][i]);
        right_sum[r + 1] = right_sum[r] + static_cast<std::size_t>(fills_right[r][i]);
        either_sum[r + 1] =
            either_sum[r] + static_cast<std::size_t>(fills_left[r][i] | fills_right[r][i]);
        both_sum[r + 1] = both_sum[r] + static_cast<std::size_t>(both_sides[r][i]);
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

  // Row by row, strips of valid samples; a strip that overlaps one of the
  // row above continues it, narrowed to the white both share.
  std::vector<Gutter> done, open;
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<Gutter> next;
    for (std::size_t i = 0; i < samples;) {
      if (!valid[r][i]) {
        ++i;
        continue;
      }
      const std::size_t a = i;
      while (i < samples && valid[r][i]) ++i;
      const double left = x_at(a), right = x_at(i - 1);
      Gutter g{left, right, r, r};
      for (auto& o : open) {
        const double l = std::max(o.left, left), h = std::min(o.right, right);
        if (o.last_row + 1 == r && h - l >= min_strip) {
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
    return g.last_row - g.first_row + 1 < kMinRows || g.right - g.left < min_strip;
  });
  // A gutter within the rows of another must separate filled text on its
  // own side of that one too: short lines of a display in one column beside
  // the full other column leave white that is no gutter.
  std::vector<Gutter> kept;
  for (const auto& g : done) {
    bool ok = true;
    for (const auto& outer : done) {
      if (&outer == &g || outer.first_row > g.first_row || outer.last_row < g.last_row) continue;
      const bool left_of = g.right < outer.left;
      const double bound_lo = left_of ? lo : outer.right;
      const double bound_hi = left_of ? outer.left : hi;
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
      if (left < 3 || right < 3 || (left + right) * 10 < len * 8) ok = false;
    }
    if (ok) kept.push_back(g);
  }
  done = std::move(kept);
  std::stable_sort(done.begin(), done.end(), [](const Gutter& a, const Gutter& b) {
    return a.first_row != b.first_row ? a.first_row < b.first_row : a.left < b.left;
  });
  return done;
}

}  // namespace sonvera::convert::detail
