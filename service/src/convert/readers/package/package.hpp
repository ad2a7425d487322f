// What the readers of ZIP packages (DOCX, EPUB, PPTX) share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/readers/reader.hpp"
#include "convert/readers/zip_reader.hpp"

namespace sonvera::convert::detail {

// Words read so far from one archive's documents. Past the cap, reading
// stops: the text's sentence structures would cost tens of bytes a word,
// and no conversion narrates that much (the service's own cap is lower).
class WordBudget {
 public:
  static constexpr std::size_t kMaxWords = 2'000'000;

  void add(std::string_view text) {
    bool in_word = false;
    for (char c : text) {
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
      if (!space && !in_word) ++words_;
      in_word = !space;
    }
    if (words_ > kMaxWords)
      throw ConvertError(ConvertError::Kind::Broken,
                         "The document is too long to convert: it has more than " +
                             std::to_string(kMaxWords) + " words");
  }

 private:
  std::size_t words_ = 0;
};

// The title and language of an Office package's properties part
// ("docProps/core.xml"), into `out` where it has none yet.
void read_core_properties(ZipReader& zip, Extracted& out);

}  // namespace sonvera::convert::detail
