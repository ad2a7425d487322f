// Plain text: paragraphs between blank lines, headings as a text file spells
// them (numbered, "Chapter", ALL CAPS, "# Markdown", underlined).
#include <string>
#include <string_view>

#include "convert/readers/reader.hpp"
#include "convert/reading/reading_rules.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

// The lines of a text, one at a time, without their line ends; lines are
// views into the text, so a file of many short lines costs no copy of them.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  bool next(std::string_view& line) {
    if (at_ > text_.size()) return false;
    auto end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A text's first line standing alone is its title when it reads like one:
// short, and not a sentence or the opening of a letter.
bool reads_as_title(std::string_view line) {
  constexpr std::size_t kMaxTitleBytes = 120;
  if (line.empty() || line.size() > kMaxTitleBytes) return false;
  const char last = line.back();
  return std::string_view(".,;:!?").find(last) == std::string_view::npos;
}

bool has_blank_line(std::string_view text) {
  Lines lines(text);
  for (std::string_view line; lines.next(line);)
    if (trim(line).empty()) return true;
  return false;
}

}  // namespace

Extracted extract_text_blocks(std::string_view bytes, WordBudget& words) {
  const std::string text = decode_text(bytes);
  Extracted out;
  // One paragraph per line when the text has no blank lines.
  const bool has_blank = has_blank_line(text);
  // The paragraph so far: its lines joined, and its first line alone.
  std::string para;
  std::string_view first_line;
  std::size_t para_lines = 0;
  // Whether the text opens with a line standing alone that may be its title.
  bool opens_with_title = false;
  const auto flush = [&] {
    const std::size_t lines_in = para_lines;
    para_lines = 0;
    if (lines_in == 1 && out.blocks.empty() && has_blank && reads_as_title(first_line))
      opens_with_title = true;
    if (lines_in == 1) {
      // A line standing alone may be a numbered, "Chapter" or ALL-CAPS heading.
      if (const int level = plain_heading_level(first_line); level > 0) {
        out.add(words, {level, normalize_space(first_line), 1, {}});
        para.clear();
        return;
      }
    }
    std::string paragraph = normalize_space(para);
    para.clear();
    if (!paragraph.empty()) out.add(words, {0, std::move(paragraph), 1, {}});
  };
  const auto add_line = [&](std::string_view line) {
    if (para_lines++ == 0) first_line = line;
    para += line;
    para += ' ';
  };
  Lines lines(text);
  std::string_view raw;
  bool more = lines.next(raw);
  while (more) {
    const std::string_view line = trim(raw);
    std::string_view following;
    more = lines.next(following);
    if (line.empty()) {
      flush();
      raw = following;
      continue;
    }
    // Markdown-style headings: "# Title".
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ') {
      flush();
      out.add(words, {static_cast<int>(hashes), trimmed(line.substr(hashes + 1)), 1, {}});
      raw = following;
      continue;
    }
    // A title underlined with "===" or "---".
    if (more) {
      if (const int level = underline_level(following, line); level > 0) {
        flush();
        out.add(words, {level, normalize_space(line), 1, {}});
        more = lines.next(raw);
        continue;
      }
    }
    add_line(line);
    if (!has_blank) flush();
    raw = following;
  }
  flush();
  // Only with text after it: a one-line note is text, not a title.
  if (opens_with_title && out.blocks.size() > 1 && out.blocks.front().level == 0)
    out.blocks.front().level = 1;
  return out;
}

Document read_txt(const Source& source) {
  WordBudget words(source.limits.max_words);
  return document_from(extract_text_blocks(source.bytes, words), source.limits);
}

}  // namespace sonvera::convert::detail
