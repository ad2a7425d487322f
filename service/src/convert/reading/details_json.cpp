// Chapter text + narration timings → the chapter details record.
#include <algorithm>

#include "convert/reading/chapters.hpp"

namespace sonvera::convert {

// Pairs the chapter's words with the narration's timings purely by position: `wi` runs on across
// sentences and paragraphs, so both sides must come from the same split of the same text.
nlohmann::json chapter_details_json(const Chapter& chapter, const Narration& narration,
                                    const ChapterDetailsMeta& meta) {
  using nlohmann::json;
  const auto paragraphs = detail::narrated_paragraphs(chapter);
  json paragraph_list = json::array();
  std::size_t wi = 0;
  const std::size_t narrated = narration.words.size();
  // -1 stands for "no start yet", since 0 is a valid start time.
  std::int64_t chapter_start = -1, chapter_end = 0;

  for (const auto& p : paragraphs) {
    if (wi >= narrated) break;
    json sentence_list = json::array();
    std::int64_t p_start = -1, p_end = 0;
    for (const auto& s : p.sentences) {
      // A preview narrates whole sentences only; stop at the first one left out.
      if (s.words.empty() || wi + s.words.size() > narrated) break;
      json word_list = json::array();
      for (const auto& w : s.words) {
        const auto& t = narration.words[wi++];
        word_list.push_back(
            {{"start_ms", t.start_ms}, {"end_ms", t.end_ms}, {"text", w.text}, {"page", w.page}});
      }
      // A sentence without words never gets this far, so front() and back() exist.
      const std::int64_t s_start = word_list.front()["start_ms"].get<std::int64_t>();
      const std::int64_t s_end = word_list.back()["end_ms"].get<std::int64_t>();
      if (p_start < 0) p_start = s_start;
      p_end = std::max(p_end, s_end);
      sentence_list.push_back(
          {{"start_ms", s_start}, {"end_ms", s_end}, {"word_timestamps", std::move(word_list)}});
    }
    // Without a timed sentence `p_start` is still -1, which must not reach the record.
    if (sentence_list.empty()) break;
    if (chapter_start < 0) chapter_start = p_start;
    chapter_end = std::max(chapter_end, p_end);
    paragraph_list.push_back({{"start_ms", p_start},
                              {"end_ms", p_end},
                              {"sentence_timestamps", std::move(sentence_list)}});
  }

  // A chapter without words of its own shows its title as text, matching what narrated_paragraphs
  // gives for it. When no sentence was timed, the span falls back to 0 up to the narration's whole
  // duration.
  return json{
      {"id", meta.id},
      {"images", json::array()},
      {"updated_at_ms", meta.updated_at_ms},
      {"is_preview", narration.is_preview},
      {"text", chapter.word_count() > 0 ? chapter.text() : chapter.title},
      {"timestamps",
       {{"start_ms", chapter_start < 0 ? 0 : chapter_start},
        {"end_ms", chapter_start < 0 ? narration.duration_ms : chapter_end},
        {"paragraph_timestamps", std::move(paragraph_list)}}},
  };
}

}  // namespace sonvera::convert
