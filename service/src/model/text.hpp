// The text of a document as the service narrates it: chapters of paragraphs
// of sentences of words. Plain data, shared by the converter, the job runner
// and anything that counts or orders chapters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sonvera::model {

// A title of an item, as found in its document or given by its owner, has
// at most this many characters: enough for any real title, and what the
// views that show one are laid out for.
inline constexpr std::size_t kMaxTitleChars = 300;

struct Word {
  std::string text;  // as shown and spoken, punctuation attached ("world,")
  int page = 1;      // 1-based source page; 1 for sources without pages
};

struct Sentence {
  std::vector<Word> words;
};

struct Paragraph {
  std::vector<Sentence> sentences;
};

struct Chapter {
  std::string title;
  int level = 1;                      // 1 = top level
  std::vector<Paragraph> paragraphs;  // the chapter's own text, children excluded
  std::vector<Chapter> children;      // sub-chapters in reading order

  std::size_t word_count() const;  // own words only
  std::string text() const;        // own text, paragraphs separated by "\n\n"
};

struct Document {
  std::string title;              // best title found (metadata, <title>, first heading, file name)
  std::string pdf_title;          // title found in the source (PDF info / metadata); may be empty
  int num_pages = 0;              // pages of a PDF; 0 for sources without pages
  std::string document_type;      // "pdf", "html", "txt", "docx", "epub"
  std::string language;           // BCP 47 when the source says so, else "en"
  std::vector<Chapter> chapters;  // top-level chapters; never empty on success

  std::size_t word_count() const;  // all chapters, children included
};

}  // namespace sonvera::model
