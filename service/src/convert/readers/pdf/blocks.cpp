// Lines in reading order → headings and paragraphs (see blocks.hpp).
#include "convert/readers/pdf/blocks.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "convert/readers/pdf/paper.hpp"
#include "convert/reading/reading_rules.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

using Line = PdfLine;

bool ends_sentence(const std::string& t) {
  if (t.empty()) return false;
  const char c = t.back();
  return c == '.' || c == '!' || c == '?' || c == ':' || c == '"';
}

// Consecutive heading lines of one entry form one heading: its text, and
// the index of its last line. Without an entry, lines close below in the
// same column: a heading at the foot of one column and another at the top
// of the next are two.
std::size_t heading_from(const std::vector<Line>& lines, std::size_t i, std::string& text) {
  const Line& l = lines[i];
  text = l.text();
  const auto below = [&](const Line& n, const Line& above) {
    return n.page == above.page && n.band == above.band && n.column == above.column &&
           n.top - above.bottom < l.bottom - l.top;
  };
  while (i + 1 < lines.size() && lines[i + 1].heading == l.heading &&
         (l.entry >= 0 ? lines[i + 1].entry == l.entry : below(lines[i + 1], lines[i]))) {
    text += ' ' + lines[++i].text();
  }
  return i;
}

// A new paragraph starts at `l`: after a gap, at a change of type size, after
// a short line that ends a sentence, or in the next column, band or page
// after a sentence's end. Across a figure or note set in between
// (`set_apart`) the gap says nothing. Each reference entry is a paragraph
// of its own, read whole.
bool starts_paragraph(const Line& prev, const Line& l, double max_right, bool set_apart) {
  if (l.role == LineRole::Reference) return l.entry_start;
  const double height = std::max(1.0, prev.bottom - prev.top);
  const bool moved = l.page != prev.page || l.band != prev.band || l.column != prev.column;
  const double gap = l.top - prev.bottom;
  const bool big_gap = !moved && !set_apart && gap > height * 0.8;
  const bool size_change = std::fabs(l.font_size - prev.font_size) > prev.font_size * 0.15;
  const bool short_end = ends_sentence(prev.text()) && prev.right < max_right * 0.8;
  const bool column_end = moved && ends_sentence(prev.text());
  return big_gap || size_change || short_end || column_end;
}

}  // namespace

std::vector<Line> split_run_in_headings(std::vector<Line> lines) {
  std::vector<Line> out;
  out.reserve(lines.size());
  for (auto& l : lines) {
    if (l.run_in == 0 || l.run_in >= l.words.size()) {
      out.push_back(std::move(l));
      continue;
    }
    Line head = l;
    head.words.assign(l.words.begin(), l.words.begin() + static_cast<std::ptrdiff_t>(l.run_in));
    std::string& last = head.words.back().text;
    while (!last.empty() && std::string_view(".:-").find(last.back()) != std::string_view::npos)
      last.pop_back();
    for (std::string_view dash : {"\xE2\x80\x94", "\xE2\x80\x93"})
      if (last.ends_with(dash)) last.resize(last.size() - dash.size());
    const bool abstract = letters_key(head.text()) == "abstract";
    head.heading = abstract ? 1 : 4;
    head.run_in = 0;
    head.right = head.words.back().x + head.words.back().w;
    l.words.erase(l.words.begin(), l.words.begin() + static_cast<std::ptrdiff_t>(l.run_in));
    l.run_in = 0;
    l.left = l.words.front().x;
    if (!head.words.back().text.empty()) out.push_back(std::move(head));
    out.push_back(std::move(l));
  }
  return out;
}

namespace {

// The line's words onto the paragraph; its last word meets `next`'s first
// (when the paragraph goes on there) as the document sets them.
void append_line(Block& para, const Line& l, const Line* next,
                 const std::set<std::string>& compounds) {
  if (para.text.empty()) {
    para.page = l.page;
  } else if (para.pages.empty() ? para.page != l.page : para.pages.back().second != l.page) {
    para.pages.emplace_back(para.text.size(), l.page);
  }
  for (std::size_t k = 0; k < l.words.size(); ++k) {
    const auto& w = l.words[k];
    para.text += w.text;
    const bool line_end = k + 1 == l.words.size();
    const LineJoin join = line_end && next != nullptr
                              ? line_join(w.text, next->words.front().text, compounds)
                              : LineJoin::Space;
    if (join == LineJoin::DropHyphen) para.text.pop_back();
    if (join == LineJoin::Space) para.text += ' ';
  }
}

// Lines in reading order → headings and paragraphs, with the figures,
// tables and footnotes met inside a paragraph read after it.
class BlockWriter {
 public:
  explicit BlockWriter(const std::vector<Line>& lines)
      : lines_(lines), compounds_(inline_compounds(lines)) {}

  std::vector<Block> run() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const bool url_tail = continues_url(i);
      if (set_apart(i) || title_block(i) || heading(i) || (!url_tail && listing(i)) ||
          (!url_tail && formula(i)) || table_row(i))
        continue;
      running_text(i);
    }
    flush();
    return std::move(out_);
  }

 private:
  void flush() {
    para_.text = normalize_space(para_.text);
    if (!para_.text.empty()) out_.push_back(std::move(para_));
    para_ = Block{};
    for (auto& b : after_paragraph_) out_.push_back(std::move(b));
    after_paragraph_.clear();
  }

  void aside(std::string text, int page) {
    Block b{0, normalize_space(text), page, {}};
    if (b.text.empty()) return;
    if (para_.text.empty())
      out_.push_back(std::move(b));
    else
      after_paragraph_.push_back(std::move(b));
  }

  void own_paragraph(std::string text, int page) {
    flush();
    para_.text = std::move(text);
    para_.page = page;
    flush();
  }

  // The next line read as text, past figures and notes set in between.
  std::size_t next_read(std::size_t i) const {
    while (i < lines_.size() &&
           (lines_[i].role == LineRole::Drop || lines_[i].role == LineRole::Caption ||
            lines_[i].role == LineRole::Float || lines_[i].role == LineRole::Footnote))
      ++i;
    return i;
  }

  bool continues_url(std::size_t i) const {
    return i > 0 && i < lines_.size() && url_goes_on(lines_[i - 1], lines_[i]);
  }

  // Lines not read in place: dropped ones, and figures and notes, which
  // wait for the end of the paragraph they interrupt.
  bool set_apart(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.role == LineRole::Caption || l.role == LineRole::Float) {
      if (figures_read_.insert(l.figure).second)
        aside(figure_announcement(lines_, l.figure), l.page);
    } else if (l.role == LineRole::Footnote) {
      std::string note = l.text();
      while (i + 1 < lines_.size() && lines_[i + 1].role == LineRole::Footnote &&
             lines_[i + 1].page == l.page)
        append_line_text(note, lines_[++i]);
      aside(note, l.page);
    } else if (l.role != LineRole::Drop) {
      return false;
    }
    skipped_ = true;
    return true;
  }

  // The title in one paragraph, the authors in the next.
  bool title_block(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.role != LineRole::Title && l.role != LineRole::Author) return false;
    std::string t = l.text();
    while (i + 1 < lines_.size() && lines_[i + 1].role == l.role)
      t += (l.role == LineRole::Author ? ", " : " ") + lines_[++i].text();
    own_paragraph(t, l.page);
    prev_ = nullptr;
    return true;
  }

  bool heading(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.heading <= 0) return false;
    flush();
    std::string t;
    i = heading_from(lines_, i, t);
    out_.push_back({l.heading, t, l.page, {}});
    prev_ = nullptr;
    return true;
  }

  // Short runs of code stay as lines; longer ones are announced, not spelled.
  bool listing(std::size_t& i) {
    const std::size_t n = code_run(lines_, i);
    if (n == 0) return false;
    std::vector<std::string> texts;
    for (std::size_t k = i; k < i + n; ++k) texts.push_back(lines_[k].text());
    const auto spoken = listing_paragraphs(texts);
    for (std::size_t k = 0; k < spoken.size(); ++k)
      own_paragraph(spoken[k], spoken.size() == n ? lines_[i + k].page : lines_[i].page);
    i += n - 1;
    prev_ = nullptr;
    return true;
  }

  bool formula(std::size_t& i) {
    const std::size_t n = formula_run(lines_, i);
    if (n == 0) return false;
    own_paragraph(formula_announcement(lines_, i, n), lines_[i].page);
    i += n - 1;
    prev_ = nullptr;
    return true;
  }

  // A table's rows are read one at a time.
  bool table_row(std::size_t i) {
    const Line& l = lines_[i];
    const bool table =
        l.role == LineRole::Text && l.cells &&
        ((i > 0 && lines_[i - 1].cells) || (i + 1 < lines_.size() && lines_[i + 1].cells));
    if (!table) return false;
    own_paragraph(l.text(), l.page);
    prev_ = nullptr;
    return true;
  }

  // The line the paragraph goes on with after line i, if it does.
  const Line* joins_with(std::size_t i) const {
    const std::size_t after = next_read(i + 1);
    const bool goes_on = after < lines_.size() && lines_[after].heading == 0 &&
                         code_run(lines_, after) == 0 && formula_run(lines_, after) == 0 &&
                         !lines_[after].words.empty() &&
                         !(lines_[after].role == LineRole::Reference && lines_[after].entry_start);
    return (continues_url(i + 1) || goes_on) && after < lines_.size() ? &lines_[after] : nullptr;
  }

  void running_text(std::size_t i) {
    const Line& l = lines_[i];
    if (prev_ != nullptr && starts_paragraph(*prev_, l, max_right_, skipped_)) {
      flush();
      max_right_ = 0;
    }
    append_line(para_, l, joins_with(i), compounds_);
    max_right_ = std::max(max_right_, l.right);
    prev_ = &l;
    skipped_ = false;
  }

  const std::vector<Line>& lines_;
  const std::set<std::string> compounds_;
  std::vector<Block> out_;
  Block para_;
  std::vector<Block> after_paragraph_;
  std::set<int> figures_read_;
  bool skipped_ = false;  // lines set apart since the last one read
  const Line* prev_ = nullptr;
  double max_right_ = 0;
};

}  // namespace

std::vector<Block> lines_to_blocks(const std::vector<Line>& lines) {
  return BlockWriter(lines).run();
}

}  // namespace sonvera::convert::detail
