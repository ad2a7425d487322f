// Word accuracy of recognised text against a reference: 1 − (word edit
// distance ÷ reference words), on words folded to lower case without marks
// (ASCII ones and typographic quotes and dashes, which a page may set
// either way round). Words out of order count as errors, so the figure also
// shows whether the reading order was kept.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sonvera::testing {

inline std::vector<std::string> folded_words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string w;
  while (in >> w) {
    std::string f;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const auto b = static_cast<unsigned char>(w[i]);
      // U+2010 to U+205F, general punctuation: E2 80 xx and E2 81 80–9F.
      if (b == 0xe2 && i + 2 < w.size() &&
          (static_cast<unsigned char>(w[i + 1]) == 0x80 ||
           (static_cast<unsigned char>(w[i + 1]) == 0x81 &&
            static_cast<unsigned char>(w[i + 2]) < 0xa0))) {
        i += 2;
        continue;
      }
      if (b >= 0x80 || std::isalnum(b)) f += static_cast<char>(std::tolower(b));
    }
    if (!f.empty()) out.push_back(std::move(f));
  }
  return out;
}

inline std::size_t word_edit_distance(const std::vector<std::string>& a,
                                      const std::vector<std::string>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

inline double word_accuracy(std::string_view reference, std::string_view recognised) {
  const auto ref = folded_words(reference);
  const auto hyp = folded_words(recognised);
  if (ref.empty()) return hyp.empty() ? 1.0 : 0.0;
  const double errors = static_cast<double>(word_edit_distance(ref, hyp));
  return std::max(0.0, 1.0 - errors / static_cast<double>(ref.size()));
}

}  // namespace sonvera::testing
