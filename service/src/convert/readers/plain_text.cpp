// Plain text: paragraphs between blank lines, headings as a text file spells
// them (numbered, "Chapter", ALL CAPS, "# Markdown", underlined).
#include <algorithm>
#include <string>
#include <vector>

#include "convert/readers/reader.hpp"
#include "convert/reading/reading_rules.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

Extracted extract_text_blocks(std::string_view bytes) {
  const std::string text = decode_text(bytes);
  Extracted out;
  std::vector<std::string> lines;
  {
    std::size_t start = 0;
    while (start <= text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
  const bool has_blank = std::any_of(lines.begin(), lines.end(),
                                     [](const std::string& l) { return trimmed(l).empty(); });
  std::vector<std::string> para;
  const auto flush = [&] {
    if (para.size() == 1) {
      // A line standing alone may be a numbered, "Chapter" or ALL-CAPS heading.
      if (const int level = plain_heading_level(para.front()); level > 0) {
        out.blocks.push_back({level, normalize_space(para.front()), 1, {}});
        para.clear();
        return;
      }
    }
    std::string text;
    for (const auto& l : para) text += l + ' ';
    if (!trimmed(text).empty()) out.blocks.push_back({0, normalize_space(text), 1, {}});
    para.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trimmed(lines[i]);
    if (line.empty()) {
      flush();
      continue;
    }
    // Markdown-style headings: "# Title".
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ') {
      flush();
      out.blocks.push_back({static_cast<int>(hashes), trimmed(line.substr(hashes + 1)), 1, {}});
      continue;
    }
    // A title underlined with "===" or "---".
    if (i + 1 < lines.size()) {
      if (const int level = underline_level(lines[i + 1], line); level > 0) {
        flush();
        out.blocks.push_back({level, normalize_space(line), 1, {}});
        ++i;
        continue;
      }
    }
    para.push_back(line);
    if (!has_blank) flush();  // one paragraph per line when the text has no blank lines
  }
  flush();
  return out;
}

Document read_txt(const Source& source) { return document_from(extract_text_blocks(source.bytes)); }

}  // namespace sonvera::convert::detail
