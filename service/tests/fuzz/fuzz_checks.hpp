// What every reader's fuzz target asks of a document it was given: reading
// ends in a document or a refusal with a reason, never a crash or another
// exception, and what it read can be written out (every text well-formed
// UTF-8, every chapter's details record a JSON text).
#pragma once

#include <cstdlib>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/kinds.hpp"
#include "util/text.hpp"

namespace sonvera::fuzz {

inline void require(bool ok) {
  if (!ok) std::abort();
}

inline void check_document(const convert::Document& doc) {
  require(!doc.chapters.empty());
  for (const std::string* text : {&doc.title, &doc.pdf_title, &doc.language})
    require(util::is_utf8(*text));
  for (const convert::Chapter* chapter : convert::flatten_chapters(doc)) {
    require(util::is_utf8(chapter->title));
    convert::Narration narration;
    std::int64_t t = 0;
    for (const auto& p : chapter->paragraphs)
      for (const auto& s : p.sentences) {
        require(!s.words.empty());
        for (const auto& w : s.words) {
          require(!w.text.empty() && util::is_utf8(w.text));
          narration.words.push_back({t, t + 1});
          ++t;
        }
      }
    narration.word_count = narration.words.size();
    narration.duration_ms = t;
    // The strict writer throws on broken text: an uncaught throw is a
    // finding. Long chapters are left to the checks above, which say the
    // same at a fraction of the cost.
    if (narration.word_count <= 10000)
      (void)convert::chapter_details_json(*chapter, narration, {"c", 0}).dump();
  }
}

// Reads `bytes` as the kind given, unless the bytes show another kind of
// their own (which another target covers).
inline void read_as(std::string_view bytes, convert::Kind kind, std::string_view type,
                    std::string_view name) {
  const auto shown = convert::kind_of_content(
      bytes, [&](std::string_view entry) { return bytes.find(entry) != std::string_view::npos; });
  if (shown && *shown != kind) return;
  try {
    check_document(convert::extract_document(bytes, type, name));
  } catch (const convert::ConvertError&) {
  }
}

}  // namespace sonvera::fuzz
