// Rich Text Format: a group/control-word stream. Only the visible body text,
// paragraph breaks, outline levels and the \info title matter for narration;
// every other destination (fonts, colours, pictures, fields' instructions,
// headers and footers) is skipped.
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "convert/readers/reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

// The upper half of code page 1252, the ANSI page nearly every RTF writer
// declares; 0x80..0x9F differ from Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Destinations whose text is never part of the narrated body.
bool is_skipped_destination(const std::string& word) {
  // Compared exactly, case included. A destination that is neither listed here nor marked with \*
  // has its text read as body text.
  static const char* const kSkipped[] = {"fonttbl",
                                         "colortbl",
                                         "pict",
                                         "object",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "footnote",
                                         "fldinst",
                                         "themedata",
                                         "datastore",
                                         "latentstyles",
                                         "listtable",
                                         "listoverridetable",
                                         "rsidtbl",
                                         "generator",
                                         "xmlnstbl",
                                         "pntext",
                                         "listtext",
                                         "pntxta",
                                         "pntxtb",
                                         "revtbl",
                                         "filetbl",
                                         "bkmkstart",
                                         "bkmkend",
                                         "annotation",
                                         "atnid",
                                         "atnauthor",
                                         "nonshppict",
                                         "shpinst",
                                         "colorschememapping",
                                         "mmathPr",
                                         "pgdsctbl",
                                         "protusertbl",
                                         "userprops",
                                         "docvar",
                                         "author",
                                         "operator",
                                         "company",
                                         "subject",
                                         "keywords",
                                         "comment",
                                         "doccomm",
                                         "category",
                                         "manager",
                                         "hlinkbase",
                                         "creatim",
                                         "revtim",
                                         "printim",
                                         "buptim"};
  for (const char* s : kSkipped)
    if (word == s) return true;
  return false;
}

// Where a group's text goes. Info is a state in between: it drops text itself, and the first word
// of each group inside it turns that group into Title or Skip.
enum class Dest { Body, Skip, Info, Title, Style };

struct GroupState {
  Dest dest = Dest::Body;
  int uc = 1;         // characters that stand in for each \uN
  bool first = true;  // nothing read yet in this group (a destination word comes first)
};

// One pass over the bytes: read() handles braces and plain characters, control() parses what
// follows a backslash, word_() acts on control words, and emit() sends each character where the
// current group's destination says. An instance is good for one read(), which moves the result
// out.
class RtfReader {
 public:
  RtfReader(std::string_view in, WordBudget& words) : in_(in), words_(words) {}

  Extracted read() {
    if (in_.substr(0, 5) != "{\\rtf")
      throw ConvertError(ConvertError::Kind::Broken, "The RTF document is damaged");
    // A state below the document's own group, so groups_.back() is valid from the first byte. Only
    // a surplus '}' pops it, and that ends the reading.
    groups_.push_back({});
    while (pos_ < in_.size()) {
      const char c = in_[pos_++];
      if (c == '{') {
        // The destination is inherited, so groups nested in a skipped one are skipped too.
        GroupState g = groups_.back();
        g.first = true;
        groups_.push_back(g);
        // A guard against documents nested deep enough to exhaust memory.
        if (groups_.size() > 1000)
          throw ConvertError(ConvertError::Kind::Broken, "The RTF document is damaged");
      } else if (c == '}') {
        close_group();
        if (groups_.empty()) break;
      } else if (c == '\\') {
        control();
      } else if (c == '\r' || c == '\n') {
        // Line ends in the file carry no meaning.
      } else if (skip_chars_ > 0) {
        --skip_chars_;  // the plain-text stand-in of a \uN character
      } else {
        groups_.back().first = false;
        text_byte(static_cast<unsigned char>(c));
      }
    }
    // The last paragraph need not end in \par; what is left of it is added here.
    flush_paragraph();
    out_.title = normalize_space(title_);
    return std::move(out_);
  }

 private:
  Dest dest() const { return groups_.back().dest; }

  void close_group() {
    // Taken before the pop, after which dest() would be the outer group's. A style entry closed by
    // '}' without a ';' is stored this way; after a ';' the second call finds no entry and stores
    // nothing.
    const Dest d = dest();
    groups_.pop_back();
    if (d == Dest::Style) end_style_entry();
  }

  void text_byte(unsigned char c) {
    if (c < 0x80) return emit(static_cast<char32_t>(c));
    // Byte 0x93 is entry 19 of the table, U+201C. From 0xA0 up, code page 1252 and Latin-1 agree.
    if (c < 0xA0 && codepage_ == 1252) return emit(kCp1252High[c - 0x80]);
    emit(c);  // Latin-1 for the rest: the best guess without code-page tables
  }

  void emit(char32_t cp) {
    switch (dest()) {
      case Dest::Body:
        append_utf8(para_, cp);
        break;
      case Dest::Title:
        append_utf8(title_, cp);
        break;
      case Dest::Style:
        if (cp == ';') {
          end_style_entry();
        } else {
          append_utf8(style_name_, cp);
        }
        break;
      case Dest::Skip:
      case Dest::Info:
        break;
    }
  }

  // Adds the paragraph gathered so far, unless it is blank. Outline level and style are left
  // alone, because in RTF they hold for the following paragraphs until \pard.
  void flush_paragraph() {
    std::string text = normalize_space(para_);
    para_.clear();
    if (text.empty()) return;
    // The paragraph's own \outlinelevel wins over its style's. Levels 0 to 5 become headings 1 to
    // 6, so \outlinelevel1 gives 2; anything else becomes 0, plain text.
    int level = outline_level_;
    if (level < 0) {
      const auto it = style_level_.find(style_);
      level = it == style_level_.end() ? -1 : it->second;
    }
    out_.add(words_, {level >= 0 && level <= 5 ? level + 1 : 0, std::move(text), 1, {}});
  }

  void end_style_entry() {
    // An entry without \sN, such as a character style, leaves this at -1 and is dropped.
    if (style_entry_ >= 0) {
      int level = style_entry_level_;
      const std::string name = lower_ascii(normalize_space(style_name_));
      // A style with no outline level is known by its name: "Heading 3" is lower-cased, has 9
      // characters and gives '3' - '1' = 2, which flush_paragraph() turns into heading level 3.
      if (level < 0 && name.rfind("heading ", 0) == 0 && name.size() == 9 && name[8] >= '1' &&
          name[8] <= '6')
        level = name[8] - '1';
      if (level >= 0) style_level_[style_entry_] = level;
    }
    // Cleared for the next entry, which would otherwise inherit this one's number, level or name.
    style_entry_ = -1;
    style_entry_level_ = -1;
    style_name_.clear();
  }

  void control() {
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    // A control symbol is one character, with no argument and no space to swallow after it.
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      groups_.back().first = false;
      switch (c) {
        case '\'': {
          if (pos_ + 2 <= in_.size()) {
            const std::string hex(in_.substr(pos_, 2));
            pos_ += 2;
            // Checked first, as std::stoi throws when it finds no digit to convert.
            if (std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                std::isxdigit(static_cast<unsigned char>(hex[1]))) {
              if (skip_chars_ > 0) {
                --skip_chars_;
              } else {
                text_byte(static_cast<unsigned char>(std::stoi(hex, nullptr, 16)));
              }
            }
          }
          return;
        }
        case '*':
          // An ignorable destination we do not know: skip the whole group.
          groups_.back().dest = Dest::Skip;
          return;
        case '~':
          return emit(U' ');
        case '_':
          return emit(U'-');
        // A backslash before a line end means \par. Of "\r\n" the '\n' is left over, and read()
        // ignores it.
        case '\n':
        case '\r':
          return paragraph_break();
        case '-':
          return;  // optional hyphen
        default:
          return emit(static_cast<unsigned char>(c));  // \\ \{ \}
      }
    }
    std::string word;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
           word.size() < 32)
      word.push_back(in_[pos_++]);
    bool has_arg = false;
    long arg = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
      // The first ten digits make up the value; further ones are still consumed, so they do not
      // turn up as text.
      if (digits++ < 10) arg = arg * 10 + (in_[pos_] - '0');
      has_arg = true;
      ++pos_;
    }
    if (negative) arg = -arg;
    // One space ends a control word and belongs to it: in "\b  x" only the second space is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    // Kept before it is cleared, since word_() takes a word for a destination only when it opens
    // its group.
    const bool first = groups_.back().first;
    groups_.back().first = false;
    word_(word, has_arg, arg, first);
  }

  // Breaks outside the body are ignored, so a \par within a skipped header does not split the body
  // paragraph around it.
  void paragraph_break() {
    if (dest() == Dest::Body) flush_paragraph();
  }

  void word_(const std::string& w, bool has_arg, long arg, bool first_in_group) {
    GroupState& g = groups_.back();
    // Comes before the test for Skip: raw bytes usually sit in skipped pictures, and a brace among
    // them would upset the group stack. A count past the end of the input just ends the loop in
    // read().
    if (w == "bin") {
      if (has_arg && arg > 0) pos_ += static_cast<std::size_t>(arg);
      return;
    }
    if (g.dest == Dest::Skip) return;
    // In {\info{\title A}{\author B}} the inner groups inherit Info, and their first words make
    // them Title and Skip.
    if (g.dest == Dest::Info) {
      // Of the information group only the title is read.
      if (first_in_group) g.dest = w == "title" ? Dest::Title : Dest::Skip;
      return;
    }
    if (first_in_group) {
      if (w == "stylesheet") {
        g.dest = Dest::Style;
        return;
      }
      if (w == "info") {
        g.dest = Dest::Info;
        return;
      }
      if (is_skipped_destination(w)) {
        g.dest = Dest::Skip;
        return;
      }
    }
    // Here \s and \outlinelevel describe the entry being defined; returning keeps them from
    // changing the body's current style and level.
    if (g.dest == Dest::Style) {
      if (w == "s" && has_arg) style_entry_ = static_cast<int>(arg);
      if (w == "outlinelevel" && has_arg) style_entry_level_ = static_cast<int>(arg);
      return;
    }
    if (w == "ansicpg" && has_arg) {
      codepage_ = static_cast<int>(arg);
    } else if (w == "uc" && has_arg) {
      g.uc = static_cast<int>(std::max(0L, arg));
    } else if (w == "u" && has_arg) {
      emit(static_cast<char32_t>(arg < 0 ? arg + 65536 : arg));
      skip_chars_ = g.uc;
      return;
    } else if (w == "par" || w == "sect" || w == "page" || w == "row") {
      paragraph_break();
    } else if (w == "pard") {
      // Back to the defaults: no outline level of its own, and style 0.
      outline_level_ = -1;
      style_ = 0;
    } else if (w == "outlinelevel" && has_arg) {
      outline_level_ = static_cast<int>(arg);
    } else if (w == "s" && has_arg) {
      style_ = static_cast<int>(arg);
    } else if (w == "tab" || w == "line" || w == "cell" || w == "emspace" || w == "enspace") {
      // A space keeps the words on either side apart; the cells of a table row thus read as one
      // paragraph, which \row ends.
      emit(U' ');
    } else if (w == "emdash") {
      emit(0x2014);
    } else if (w == "endash") {
      emit(0x2013);
    } else if (w == "lquote") {
      emit(0x2018);
    } else if (w == "rquote") {
      emit(0x2019);
    } else if (w == "ldblquote") {
      emit(0x201C);
    } else if (w == "rdblquote") {
      emit(0x201D);
    } else if (w == "bullet") {
      emit(0x2022);
    }
    skip_chars_ = 0;
  }

  // A view of the caller's bytes, which have to outlive the reader, as does the budget below.
  std::string_view in_;
  WordBudget& words_;
  std::size_t pos_ = 0;
  std::vector<GroupState> groups_;
  int codepage_ = 1252;
  int skip_chars_ = 0;
  // -1 while the paragraph sets no level itself, which lets its style decide.
  int outline_level_ = -1;
  int style_ = 0;
  std::map<int, int> style_level_;  // paragraph style number → outline level
  // The number of the stylesheet entry being read, -1 between entries.
  int style_entry_ = -1;
  int style_entry_level_ = -1;
  std::string style_name_;
  std::string para_;
  std::string title_;
  Extracted out_;
};

}  // namespace

Document read_rtf(const Source& source) {
  WordBudget words(source.limits.max_words);
  return document_from(RtfReader(source.bytes, words).read(), source.limits);
}

}  // namespace sonvera::convert::detail
