// A paper's LaTeX source read as the truth of what its PDF says and in which
// order: the words of the running text with the paragraph each belongs to,
// the headings, the title and the authors. Only as much LaTeX as sample
// papers use is understood; what is not (macros of the paper's own, math)
// breaks the word stream, so that nothing is matched across it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace papers {

enum class Kind {
  Break,     // stands for something not read here (math, a citation, a macro)
  Body,      // running text: paragraphs, the abstract, list items
  Heading,   // a sectioning title
  Title,     // the paper's title
  Author,    // author names
  Front,     // affiliations, e-mail, notes on authors, keywords, dates
  Caption,   // figure and table captions
  Float,     // other text inside figures and tables, table cells
  Footnote,  // footnote text
  Bib,       // an inline bibliography
};

struct SourceToken {
  std::string key;  // ASCII letters and digits, lower case; empty for Break
  Kind kind = Kind::Break;
  int para = 0;           // paragraph number; a new one at every break of the running text
  bool appendix = false;  // after \appendix
};

struct SourceHeading {
  std::string key;  // the title's keys run together ("relatedwork")
  int level = 1;    // 0 abstract and the like, 1 section … 4 run-in paragraph
  bool appendix = false;
};

struct TexSource {
  std::vector<SourceToken> tokens;
  std::vector<SourceHeading> headings;
  std::string title_key;
  std::vector<std::string> author_keys;  // one per author, keys of the names spaced
  // Whether the paper sets a reference list at all (a thebibliography list,
  // \bibliography, \printbibliography or a class's own command for it),
  // rather than only writing about one.
  bool sets_references = false;
};

// ASCII letters and digits of a word, lower case: the same on both sides of
// every comparison ("Hope." → "hope", "well-documented" → "welldocumented").
std::string word_key(std::string_view word);

// Appends a word's key to `keys` unless it is empty. The logo the TeX family
// prints as separate raised letters ("L A TEX") is folded back into one key,
// as the source spells it.
void push_key(std::vector<std::string>& keys, std::string key);

// Files the source reads in with \input or \include, by the name it gives
// them; empty when there is none.
using TexLoader = std::function<std::string(const std::string& name)>;

// The text between \begin{document} and \end{document} (the whole text when
// there is no such line), comments dropped, read-in files in their place.
TexSource read_tex(std::string_view tex, const TexLoader& load = {});

}  // namespace papers
