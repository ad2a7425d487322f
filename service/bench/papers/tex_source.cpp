// LaTeX source → word stream (see tex_source.hpp).
#include "tex_source.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace papers {

// Reads LaTeX source into a stream of lower-case word tokens with kinds and paragraph numbers,
// plus keys for headings, title and authors. read_tex first splices in the input files, then runs
// a Reader over the preamble and another over the body. Inside a Reader, parse walks the
// characters and calls command, group and environment, which call parse again for nested text; all
// of them share one cursor, one pending word and one capture target. Tokens of notes and floats
// wait aside until the paragraph ends. word_key and push_key fold single words outside that walk,
// so that printed words can be compared.
std::string word_key(std::string_view word) {
  // Latin letters with marks (U+00C0–U+00FF) as their base letters, as the
  // source spells them with accent commands ("Th{\o}rv{\"a}ld").
  static constexpr std::string_view kBase =
      "aaaaaaaceeeeiiiidnooooo-ouuuuyts"
      "aaaaaaaceeeeiiiidnooooo-ouuuuyty";
  std::string out;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      // Punctuation vanishes without splitting the word: "state-of-the-art" gives "stateoftheart",
      // and a word of marks alone gives an empty key.
      if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
      continue;
    }
    if (c == 0xC3 && i + 1 < word.size()) {
      const auto low = static_cast<unsigned char>(word[i + 1]);
      if (low >= 0x80 && low <= 0xBF) {
        // The table is indexed by the second UTF-8 byte. For "ö", bytes C3 B6, the index is 0x36 =
        // 54, which holds 'o'. The '-' entries stand at the multiplication and division signs,
        // which add nothing.
        const char base = kBase[low - 0x80];
        if (base != '-') out.push_back(base);
        ++i;
      }
    }
  }
  return out;
}

// Appends a key and mends the LaTeX logo, which a PDF may deliver in pieces: "l", "a", "tex" end
// up as the single key "latex". The keys must come in reading order, since only the last one or
// two are looked at. An empty key is dropped, so it cannot stand between the pieces.
void push_key(std::vector<std::string>& keys, std::string key) {
  if (key.empty()) return;
  const std::size_t n = keys.size();
  // The raised "A" may stand on a line of its own.
  const bool logo = key == "tex" || key == "tex2e";
  if (logo && n >= 2 && keys[n - 1] == "a" && keys[n - 2] == "l") {
    keys.resize(n - 2);
    key = key == "tex" ? "latex" : "latex2e";
  } else if (logo && n >= 1 && keys[n - 1] == "l") {
    keys.resize(n - 1);
    key = key == "tex" ? "latex" : "latex2e";
  }
  keys.push_back(std::move(key));
}

namespace {

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Kinds that are printed away from the sentence they are written in. push holds them in side_, so
// that a footnote does not cut the body text around it in two.
bool deferred(Kind k) {
  return k == Kind::Footnote || k == Kind::Float || k == Kind::Caption || k == Kind::Front;
}

// The group after one of these commands is read in the surrounding kind and without a flush, so
// "un\emph{do}" stays one word, "undo".
const std::set<std::string, std::less<>> kTransparent = {
    "emph",   "textbf",    "textit",        "texttt",     "textsc",
    "textsf", "textrm",    "textup",        "textnormal", "textmd",
    "textsl", "underline", "mbox",          "hbox",       "text",
    "uline",  "uppercase", "MakeUppercase", "lowercase",  "textsuperscript",
    "hl",     "enquote",   "mathrm"};

// Commands whose arguments print nothing we can match (numbers, links, files).
const std::set<std::string, std::less<>> kSkipArgs = {"cite",
                                                      "citep",
                                                      "citet",
                                                      "citealp",
                                                      "citeauthor",
                                                      "citeyear",
                                                      "citenum",
                                                      "citeN",
                                                      "ref",
                                                      "eqref",
                                                      "autoref",
                                                      "cref",
                                                      "Cref",
                                                      "pageref",
                                                      "label",
                                                      "url",
                                                      "includegraphics",
                                                      "vspace",
                                                      "hspace",
                                                      "setlength",
                                                      "addtolength",
                                                      "bibliographystyle",
                                                      "bibliography",
                                                      "usepackage",
                                                      "input",
                                                      "include",
                                                      "newcommand",
                                                      "renewcommand",
                                                      "providecommand",
                                                      "setcounter",
                                                      "addcontentsline",
                                                      "Description",
                                                      "thispagestyle",
                                                      "pagestyle",
                                                      "footnotemark",
                                                      "nocite",
                                                      "settopmatter",
                                                      "graphicspath",
                                                      "DeclareMathOperator",
                                                      "newtheorem",
                                                      "newenvironment",
                                                      "renewenvironment",
                                                      "color",
                                                      "fbox",
                                                      "rule",
                                                      "raisebox",
                                                      "resizebox",
                                                      "scalebox",
                                                      "doi",
                                                      "orcid",
                                                      "email",
                                                      "acmDOI",
                                                      "shortauthors",
                                                      "authornotemark"};

// Skipped as raw text up to the matching \end, leaving one Break where the formula stood.
const std::set<std::string, std::less<>> kMathEnvs = {
    "equation", "equation*", "align",    "align*",    "eqnarray",    "eqnarray*",
    "gather",   "gather*",   "multline", "multline*", "displaymath", "math",
    "split",    "flalign",   "flalign*", "alignat",   "alignat*",    "subequations"};

// The contents can hold loose braces, '%' or '$' that would mislead parse, so they are jumped over
// unread.
const std::set<std::string, std::less<>> kSkipEnvs = {
    "verbatim", "verbatim*",    "lstlisting",    "CCSXML", "comment",  "tikzpicture",
    "minted",   "filecontents", "filecontents*", "alltt",  "Verbatim", "pspicture"};

// tabular and its relatives count as floats too, so table cells stay out of the running text even
// without a table around them.
const std::set<std::string, std::less<>> kFloatEnvs = {
    "figure",         "figure*",   "table",      "table*",       "teaserfigure", "wrapfigure",
    "wraptable",      "algorithm", "algorithm*", "marginfigure", "SCfigure",     "sidewaystable",
    "sidewaysfigure", "tabular",   "tabular*",   "tabularx",     "longtable",    "tabulary"};

class Reader {
 public:
  // `short_verb`: the mark a document made its short form of \verb ("|x|").
  explicit Reader(std::string_view s, char short_verb = 0) : s_(s), short_verb_(short_verb) {}

  TexSource run() {
    parse(Kind::Body, "");
    new_para();
    return std::move(out_);
  }

 private:
  // A view, not a copy: the text must outlive the Reader. read_tex keeps it in a local string for
  // that reason.
  std::string_view s_;
  // Zero means that the document has no such mark.
  char short_verb_ = 0;
  // The shared cursor. Steps over a closing delimiter can carry it past the end when that
  // delimiter is absent, so tests compare with < and not with !=.
  std::size_t i_ = 0;
  TexSource out_;
  std::vector<SourceToken> side_;  // floats and notes met inside a paragraph
  // Paragraph number given to each token. It only grows, and numbers may be skipped.
  int para_ = 0;
  bool appendix_ = false;
  // Letters of the word being read, with word_kind_ as its kind. Whatever changes the kind, the
  // paragraph or the capture target has to flush first, or the word lands under the wrong one.
  std::string word_;
  Kind word_kind_ = Kind::Body;
  std::string* capture_ = nullptr;  // collects a heading's, title's or author's keys

  // Needs i_ no greater than the text's size, as substr throws beyond it; parse calls it inside
  // its bounds check.
  bool at(std::string_view t) const { return s_.substr(i_, t.size()) == t; }

  void push(SourceToken t) {
    t.appendix = appendix_;
    if (deferred(t.kind))
      side_.push_back(std::move(t));
    else
      out_.tokens.push_back(std::move(t));
  }

  void flush() {
    if (word_.empty()) return;
    // Captured words are joined by a space. Headings and the title have the spaces erased later,
    // while author keys keep them.
    if (capture_ != nullptr) *capture_ += (capture_->empty() ? "" : " ") + word_;
    push({word_, word_kind_, para_});
    word_.clear();
  }

  // Pushes a token with empty text as a mark between runs of words. A mark of a deferred kind goes
  // to side_ with the words it bounds, so the order there is kept.
  void brk(Kind k) {
    flush();
    push({"", k, para_});
  }

  // Closes the paragraph and releases what waited in side_, each token under a number of its own.
  // With para_ at 4 and two waiting tokens, they get 6 and 7, the Break gets 8, and the text that
  // follows carries 8 as well.
  void new_para() {
    flush();
    ++para_;
    for (auto& t : side_) {
      t.para = ++para_;
      out_.tokens.push_back(std::move(t));
    }
    side_.clear();
    out_.tokens.push_back({"", Kind::Break, ++para_});
  }

  void letters(std::string_view text, Kind k) {
    // A change of kind ends the word; within one kind the letters join what is already there.
    if (k != word_kind_) flush();
    word_kind_ = k;
    word_ += text;
  }

  void skip_spaces() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n')) ++i_;
  }

  // At '{': past the matching '}'.
  void skip_group_raw() {
    if (i_ >= s_.size() || s_[i_] != '{') return;
    int depth = 0;
    for (; i_ < s_.size(); ++i_) {
      // Steps over the escaped character, so the "\}" in "{a\}b}" does not close the group. An
      // unclosed group runs to the end of the text.
      if (s_[i_] == '\\') {
        ++i_;
        continue;
      }
      if (s_[i_] == '{') ++depth;
      if (s_[i_] == '}' && --depth == 0) {
        ++i_;
        return;
      }
    }
  }

  // Without a '[' the cursor goes back to where it was, so that parse still sees the space and
  // ends the word there.
  void skip_optional() {
    const std::size_t save = i_;
    skip_spaces();
    if (i_ >= s_.size() || s_[i_] != '[') {
      i_ = save;
      return;
    }
    int depth = 0;
    for (; i_ < s_.size(); ++i_) {
      if (s_[i_] == '{') ++depth;
      if (s_[i_] == '}') --depth;
      // A ']' inside braces does not count: "[{a]b}]" is skipped whole.
      if (s_[i_] == ']' && depth == 0) {
        ++i_;
        return;
      }
    }
  }

  // On true the cursor stands at the '{', where group and skip_group_raw expect it; on false it
  // has not moved.
  bool next_is_group() {
    const std::size_t save = i_;
    skip_spaces();
    if (i_ < s_.size() && s_[i_] == '{') return true;
    i_ = save;
    return false;
  }

  // Takes any run of optional and braced arguments, so callers need not know how many a command
  // has.
  void skip_args() {
    for (;;) {
      skip_optional();
      if (!next_is_group()) return;
      skip_group_raw();
    }
  }

  void skip_past(std::string_view end) {
    // Without the end mark the rest of the text is skipped.
    const auto at = s_.find(end, i_);
    i_ = at == std::string_view::npos ? s_.size() : at + end.size();
  }

  std::string read_name() {
    std::string name;
    while (i_ < s_.size() && is_letter(s_[i_])) name.push_back(s_[i_++]);
    // The star becomes part of the name, which is why "section" and "section*" are both compared
    // for.
    if (i_ < s_.size() && s_[i_] == '*') name.push_back(s_[i_++]);
    return name;
  }

  std::string read_env_name() {
    skip_spaces();
    if (i_ >= s_.size() || s_[i_] != '{') return {};
    const auto close = s_.find('}', i_);
    if (close == std::string_view::npos) return {};
    std::string name(s_.substr(i_ + 1, close - i_ - 1));
    i_ = close + 1;
    return name;
  }

  // At '{': reads the group in kind `k`.
  void group(Kind k) {
    ++i_;
    parse(k, "}");
  }

  void captured_group(Kind k, std::string& into) {
    // The word before the group must go to the old target, and the flush after the group puts the
    // last word into the new one before the old target comes back. Nested captures work because
    // the previous pointer is restored.
    flush();
    std::string* saved = capture_;
    capture_ = &into;
    group(k);
    flush();
    capture_ = saved;
  }

  void heading(int level) {
    skip_optional();
    if (!next_is_group()) return;
    // Ends the paragraph first, so notes waiting from the text above come out ahead of the
    // heading.
    new_para();
    SourceHeading h;
    h.level = level;
    h.appendix = appendix_;
    captured_group(Kind::Heading, h.key);
    // "Related Work" becomes "relatedwork", which does not depend on how the words were spaced.
    std::erase(h.key, ' ');
    if (!h.key.empty()) out_.headings.push_back(std::move(h));
    brk(Kind::Break);
    // Gives the text after the heading another paragraph number than the heading's own words.
    ++para_;
  }

  void environment(Kind k) {
    const std::string env = read_env_name();
    if (kMathEnvs.contains(env)) {
      skip_past("\\end{" + env + "}");
      brk(Kind::Break);
      return;
    }
    if (kSkipEnvs.contains(env)) {
      skip_past("\\end{" + env + "}");
      brk(Kind::Break);
      return;
    }
    if (env == "document") {
      parse(k, "document");
      return;
    }
    if (kFloatEnvs.contains(env)) {
      // No new_para here: the float's tokens go to side_, and the paragraph it stands in continues
      // after it under the same number.
      flush();
      skip_optional();
      // Placement, width and column specifications.
      if (env.starts_with("tabular") || env == "longtable" || env.starts_with("wrap")) skip_args();
      brk(Kind::Float);
      parse(Kind::Float, env);
      brk(Kind::Float);
      return;
    }
    if (env == "biography") {
      // Back matter about an author, printed after the references: judged
      // as an appendix is, not as running text the references must follow.
      skip_optional();
      if (next_is_group()) {
        // The name is captured into a string nobody reads, which keeps it out of an enclosing
        // capture; its words still become Front tokens.
        std::string name;
        captured_group(Kind::Front, name);
      }
      new_para();
      const bool saved = appendix_;
      appendix_ = true;
      parse(Kind::Body, env);
      appendix_ = saved;
      new_para();
      return;
    }
    if (env == "abstract") {
      new_para();
      // The source holds no words for this heading, so its key is supplied here and no token is
      // pushed for it.
      out_.headings.push_back({"abstract", 0, false});
      parse(Kind::Body, env);
      new_para();
      return;
    }
    if (env == "acks" || env == "acknowledgments" || env == "acknowledgements") {
      new_para();
      out_.headings.push_back({"acknowledgments", 1, appendix_});
      parse(Kind::Body, env);
      new_para();
      return;
    }
    if (env == "thebibliography") {
      out_.sets_references = true;
      new_para();
      // Drops the label-width argument, such as "{99}", which would otherwise be read as a word of
      // the list.
      skip_args();
      parse(Kind::Bib, env);
      new_para();
      return;
    }
    if (env == "minipage" || env == "multicols") {
      skip_optional();
      skip_args();
    } else {
      // Only a bracketed option is dropped. A brace group right after \begin may be text, so parse
      // gets to read it.
      skip_optional();
    }
    new_para();
    parse(k, env);
    new_para();
  }

  void command(Kind k) {
    // Entered with the cursor at the backslash; k is the kind of the surrounding text.
    ++i_;  // the backslash
    if (i_ >= s_.size()) return;
    const char c = s_[i_];
    if (!is_letter(c)) {
      // Stepping past the mark here keeps an escaped \%, \$ or \} from reaching parse, where it
      // would open a comment or maths or close a group.
      ++i_;
      switch (c) {
        case '\\':
          flush();
          if (i_ < s_.size() && s_[i_] == '*') ++i_;
          skip_optional();
          // Below an author's name on the title page: the affiliation.
          if (k == Kind::Author) capture_ = nullptr;
          return;
        case '[':
          skip_past("\\]");
          brk(Kind::Break);
          return;
        case '(':
          skip_past("\\)");
          brk(Kind::Break);
          return;
        case ',':
        case ';':
        case '!':
        case ' ':
        case ':':
        case '>':
        case '\n':
          // Spacing commands end the word as a blank does: "a\,b" gives "a" and "b".
          flush();
          return;
        default:
          return;  // accents, \-, \/, \@ and escaped marks: the letters go on
      }
    }
    const std::string name = read_name();
    if (name == "LaTeX" || name == "TeX" || name == "BibTeX" || name == "LaTeXe") {
      // Yields the same spellings that push_key builds from the printed pieces, "latex" and
      // "latex2e".
      letters(name == "LaTeXe" ? "latex2e" : word_key(name), k);
      return;
    }
    if (name == "o" || name == "O" || name == "i" || name == "l" || name == "L" || name == "ss" ||
        name == "ae" || name == "oe" || name == "aa" || name == "AA") {
      letters(word_key(name), k);
      return;
    }
    if (kTransparent.contains(name)) {
      skip_optional();
      if (next_is_group()) group(k);
      return;
    }
    if (name == "textcolor" || name == "colorbox") {
      // The first argument is a colour, not text; the second is read in the surrounding kind.
      if (next_is_group()) skip_group_raw();
      if (next_is_group()) group(k);
      return;
    }
    if (name == "href") {
      if (next_is_group()) skip_group_raw();
      if (next_is_group()) group(k);
      return;
    }
    if (name == "verb" || name == "verb*") {
      if (i_ < s_.size()) {
        // The next character, whatever it is, delimits the text. What lies between is not parsed,
        // so a brace or backslash in it has no effect.
        const char delim = s_[i_++];
        while (i_ < s_.size() && s_[i_] != delim) ++i_;
        ++i_;
      }
      brk(Kind::Break);
      return;
    }
    // "\string\begin" prints the command's name, and begins nothing.
    if (name == "string") {
      if (i_ < s_.size() && s_[i_] == '\\') {
        ++i_;
        // For a symbol such as "\{" there is no name to read, so the one character is stepped over
        // instead.
        if (read_name().empty() && i_ < s_.size()) ++i_;
      }
      brk(Kind::Break);
      return;
    }
    if (name == "def") {
      while (i_ < s_.size() && s_[i_] != '{') ++i_;
      // The macro's name and parameters were passed on the way to the '{'; its body is a
      // definition, not text at this place.
      skip_group_raw();
      return;
    }
    // \bibliography, \printbibliography and a class's own ("\cascadillabibliography").
    if (name.ends_with("bibliography")) out_.sets_references = true;
    if (kSkipArgs.contains(name)) {
      skip_args();
      brk(Kind::Break);
      return;
    }
    if (name == "section" || name == "section*" || name == "chapter" || name == "chapter*") {
      heading(1);
      return;
    }
    if (name == "subsection" || name == "subsection*") {
      heading(2);
      return;
    }
    if (name == "subsubsection" || name == "subsubsection*") {
      heading(3);
      return;
    }
    if (name == "paragraph" || name == "paragraph*" || name == "subparagraph") {
      heading(4);
      return;
    }
    if (name == "title") {
      skip_optional();
      if (next_is_group()) captured_group(Kind::Title, out_.title_key);
      std::erase(out_.title_key, ' ');
      brk(Kind::Break);
      return;
    }
    if (name == "author") {
      skip_optional();
      if (!next_is_group()) return;
      out_.author_keys.emplace_back();
      // With "\author{X One\\Lab \and Y Two}" the keys become "x one" and "y two". The line break
      // stops the capture, so "lab" is still a token but in no key, and \and starts the next key.
      captured_group(Kind::Author, out_.author_keys.back());
      brk(Kind::Break);
      return;
    }
    if (name == "and" && k == Kind::Author) {
      flush();
      out_.author_keys.emplace_back();
      // emplace_back can move the strings, so the pointer has to be taken again from the new last
      // element.
      capture_ = &out_.author_keys.back();
      return;
    }
    // Printed where the class puts them, outside the running text, and read
    // as any other text: neither body nor front matter.
    if (name == "keywords" || name == "ccsdesc") {
      skip_optional();
      while (next_is_group()) {
        brk(Kind::Float);
        group(Kind::Float);
        brk(Kind::Float);
      }
      return;
    }
    if (name == "footnote" || name == "thanks") {
      skip_optional();
      if (next_is_group()) {
        flush();
        std::string* saved = capture_;
        // A note inside a title or an author's name must not add its words to that key. The flush
        // above comes first, so the word before the note still does.
        capture_ = nullptr;
        group(name == "footnote" ? Kind::Footnote : Kind::Front);
        flush();
        capture_ = saved;
      }
      return;
    }
    if (name == "caption") {
      skip_optional();
      if (next_is_group()) {
        brk(Kind::Caption);
        group(Kind::Caption);
        brk(Kind::Caption);
      }
      return;
    }
    if (name == "multicolumn" || name == "multirow") {
      // The first two arguments are a count and a column or width setting; the third is the cell's
      // text.
      if (next_is_group()) skip_group_raw();
      if (next_is_group()) skip_group_raw();
      if (next_is_group()) group(k);
      return;
    }
    if (name == "begin") {
      environment(k);
      return;
    }
    if (name == "item") {
      // An item's own label in brackets is not kept.
      skip_optional();
      new_para();
      return;
    }
    if (name == "bibitem") {
      skip_optional();
      // The citation key is not printed as such, so it gives no token.
      if (next_is_group()) skip_group_raw();
      new_para();
      return;
    }
    if (name == "appendix") {
      appendix_ = true;
      return;
    }
    if (name == "par") {
      new_para();
      return;
    }
    // Anything else: arguments are front matter or a macro of the paper's
    // own; either way not running text.
    flush();
    // With "\foo{a}{b}" each argument becomes a Front run between its own marks, while a bare
    // command leaves a single Break.
    bool any = false;
    for (;;) {
      skip_optional();
      if (!next_is_group()) break;
      any = true;
      brk(Kind::Front);
      group(Kind::Front);
      brk(Kind::Front);
    }
    if (!any) brk(Kind::Break);
  }

  // Reads until the closing brace ("}"), \end{env}, or the end of the text.
  void parse(Kind k, std::string_view stop) {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      // "\end{…}", not "\endgroup" or "\endinput".
      if (c == '\\' && at("\\end") && !(i_ + 4 < s_.size() && is_letter(s_[i_ + 4]))) {
        i_ += 4;
        const std::string env = read_env_name();
        // An \end that does not match stop is passed over and reading goes on, so unbalanced
        // markup does not end the enclosing part early.
        if (env == stop) return;
        continue;
      }
      if (short_verb_ != 0 && c == short_verb_) {
        const auto close = s_.find(short_verb_, i_ + 1);
        // Tested ahead of the switch, so commands and braces between the two marks are not acted
        // on.
        i_ = close == std::string_view::npos ? s_.size() : close + 1;
        brk(Kind::Break);
        continue;
      }
      switch (c) {
        case '%':
          while (i_ < s_.size() && s_[i_] != '\n') ++i_;
          ++i_;
          // A comment's line end joins the lines around it.
          continue;
        case '{':
          // Braces do not end a word. "Th{\o}rv{\"a}ld" comes out as "thorvald": each group adds
          // its letter to the pending word, and the accent command itself adds nothing.
          group(k);
          continue;
        case '}':
          ++i_;
          // A stray '}' outside a group is stepped over.
          if (stop == "}") {
            return;
          }
          continue;
        case '$':
          if (at("$$")) {
            i_ += 2;
            skip_past("$$");
          } else {
            // Inside inline maths a backslash takes the next character with it, so "\$" does not
            // end the formula.
            ++i_;
            while (i_ < s_.size() && s_[i_] != '$') i_ += s_[i_] == '\\' ? 2 : 1;
            ++i_;
          }
          brk(Kind::Break);
          continue;
        case '~':
          flush();
          ++i_;
          continue;
        case '&':
          // A cell border is marked in the cell's own kind, so in a float it waits in side_
          // between the words it separates; in body text it is a plain Break.
          brk(k == Kind::Body ? Kind::Break : k);
          ++i_;
          continue;
        case '\\':
          command(k);
          continue;
        default:
          break;
      }
      if (is_space(c)) {
        if (c == '\n') {
          std::size_t j = i_ + 1;
          while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\t')) ++j;
          // A blank line ends a paragraph in body text and the bibliography alone. In a footnote
          // or float, new_para would release side_ halfway through, so there it is a mere space.
          if (j < s_.size() && s_[j] == '\n' && (k == Kind::Body || k == Kind::Bib)) {
            new_para();
            // The second newline is left to be read again, so the test for a further blank line
            // starts from it.
            i_ = j;
            continue;
          }
        }
        flush();
        ++i_;
        continue;
      }
      const auto u = static_cast<unsigned char>(c);
      // Hyphens and other marks are dropped without a flush, as in word_key, so both sides spell a
      // compound alike.
      if (u < 0x80 && std::isalnum(u)) {
        if (k != word_kind_) flush();
        word_kind_ = k;
        word_.push_back(static_cast<char>(std::tolower(u)));
      }
      ++i_;
    }
  }
};

}  // namespace

namespace {

// \input{name} and \include{name} replaced by the file's text, three deep.
std::string with_inputs(std::string_view tex, const TexLoader& load, int depth) {
  std::string out;
  std::size_t i = 0;
  while (i < tex.size()) {
    std::size_t at = std::string_view::npos;
    std::size_t skip = 0;
    for (std::string_view cmd : {"\\input{", "\\include{"}) {
      const auto p = tex.find(cmd, i);
      // npos is the largest value, so the comparison finds the earlier of the two commands and
      // also works when one of them does not occur.
      if (p < at) {
        at = p;
        skip = cmd.size();
      }
    }
    const auto close = at == std::string_view::npos ? at : tex.find('}', at);
    // Without a command or its closing brace, the remaining text is copied as it stands after the
    // loop.
    if (close == std::string_view::npos) break;
    out.append(tex.substr(i, at - i));
    std::string name(tex.substr(at + skip, close - at - skip));
    // At depth 3 nothing more is loaded and the command is replaced by nothing, which also stops
    // files that include each other.
    std::string text = load && depth < 3 ? load(name) : std::string();
    // The name is tried as written first, and ".tex" is added only when that gave no text.
    if (text.empty() && load && depth < 3 && !name.ends_with(".tex")) text = load(name + ".tex");
    out += with_inputs(text, load, depth + 1);
    i = close + 1;
  }
  out.append(tex.substr(std::min(i, tex.size())));
  return out;
}

}  // namespace

TexSource read_tex(std::string_view whole, const TexLoader& load) {
  // Inputs are spliced in before the split, so a title or \begin{document} in an included file is
  // found too. The string stays alive here because the Readers only view it.
  const std::string expanded = with_inputs(whole, load, 0);
  std::string_view tex = expanded;
  const auto begin = tex.find("\\begin{document}");
  // Many classes take the title and the authors in the preamble.
  TexSource preamble;
  if (begin != std::string_view::npos) {
    // Of this pass only the title and the author keys are used; the rest of its result is dropped.
    // Without \begin{document} it does not run and the whole text is read as the body.
    preamble = Reader(tex.substr(0, begin)).run();
    tex.remove_prefix(begin + 16);
  }
  // The last one: the text may show the command itself ("\verb|\end{document}|").
  const auto end = tex.rfind("\\end{document}");
  if (end != std::string_view::npos) tex = tex.substr(0, end);
  // "\MakeShortVerb|" (or "{\|}") makes "|\appendix|" print the command.
  char short_verb = 0;
  // Searches the expanded text and not tex, from which the preamble has already been removed.
  // After the 14 characters of the command the loop passes blanks, '{' and '\', so both "|" and
  // "{\|}" give '|'.
  if (const auto at = expanded.find("\\MakeShortVerb"); at != std::string::npos) {
    std::size_t k = at + 14;
    while (k < expanded.size() && (expanded[k] == ' ' || expanded[k] == '{' || expanded[k] == '\\'))
      ++k;
    if (k < expanded.size()) short_verb = expanded[k];
  }
  TexSource out = Reader(tex, short_verb).run();
  // What the body sets wins; title and authors fall back to the preamble independently of each
  // other.
  if (out.title_key.empty()) out.title_key = preamble.title_key;
  if (out.author_keys.empty()) out.author_keys = preamble.author_keys;
  return out;
}

}  // namespace papers
