// Conversion pipeline: document bytes → chapters of segmented text → narration
// (MP3 + word timings) → chapter details JSON.
//
// Thread safety: extract_document and chapter_details_json are reentrant.
// narrate_chapter may be called from several threads; synthesis itself is
// serialised internally (the speech engine keeps global state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/chapters.hpp"
#include "model/text.hpp"
#include "model/voices.hpp"

namespace sonvera::convert {

// ---------------------------------------------------------------- text model

using model::Chapter;
using model::Document;
using model::Paragraph;
using model::Sentence;
using model::Word;

using model::flatten_chapters;

class ConvertError : public std::runtime_error {
 public:
  enum class Kind {
    Unsupported,  // content type / format we do not read
    Broken,       // format recognised but the bytes cannot be read (corrupt, encrypted)
    Empty,        // readable, but no text to narrate (e.g. a scanned PDF)
    Narration,    // speech engine or encoder failure
  };
  ConvertError(Kind kind, const std::string& reason) : std::runtime_error(reason), kind_(kind) {}
  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

// What reading one document may cost. Every reader counts as it goes and
// stops at a limit with the reason, so memory follows the limits and not
// the input's size or its repetitions.
struct ReadLimits {
  // Words of text (headings counted apart from paragraphs, each up to this).
  std::size_t max_words = 1'000'000;
  // One part of a package (DOCX, EPUB, PPTX) inflated, its entity
  // references expanded; and all parts read together.
  std::size_t max_part_bytes = 64u << 20;
  std::size_t max_package_bytes = 256u << 20;
};

// Reads a document. `content_type` (may carry "; charset=…") wins when it is
// specific; otherwise the format is guessed from the bytes and from the
// extension of `file_name_or_url`. Throws ConvertError.
Document extract_document(std::string_view bytes, std::string_view content_type,
                          std::string_view file_name_or_url, const ReadLimits& limits = {});

// Pages of scanned PDFs are recognised from their image on a few threads
// shared by every extraction in the process, 3 unless set (the service
// sets its number of workers).
void set_page_recognition_threads(int threads);

// Sentence and word splitting of one paragraph of plain text (exposed for
// tests and for callers that build chapters themselves).
std::vector<Sentence> split_sentences(std::string_view paragraph_text, int page = 1);

// A word as the speech engine is given it: abbreviations spelled out,
// citation marks and markup left unsaid, math glyphs said as words. Empty
// when nothing of the word is said (exposed for tests and for benchmarks
// that judge what is heard).
std::string spoken_word(std::string_view word, bool last_in_sentence);

// ------------------------------------------------------------------- voices

using model::engine_voice;
using model::kDefaultVoice;
using model::Voice;
using model::voice_from_name;
using model::voice_name;

// ---------------------------------------------------------------- narration

struct NarrateOptions {
  // Stop after the sentence during which the audio reaches this length
  // (the preview narration); unset = the whole chapter.
  std::optional<std::int64_t> limit_ms;
  int words_per_minute = model::kWordsPerMinute;
  // Constant bit rate. At 56 kbps and above the first frame can hold the
  // header that tells players the exact length (encoder delay and padding);
  // below it players start the words about 50 ms late.
  int mp3_kbps = 56;
  // Shift word starts that follow a pause to the voice onset in the samples.
  bool correct_onsets = true;
};

inline constexpr std::int64_t kPreviewLimitMs = 60000;

struct WordTiming {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

struct Narration {
  std::int64_t duration_ms = 0;  // length of the MP3 audio
  // One entry per narrated word, in the chapter's word order (paragraphs →
  // sentences → words). A preview narrates a prefix of whole sentences, so
  // words.size() <= chapter word count.
  std::vector<WordTiming> words;
  std::size_t word_count = 0;  // == words.size()
  bool is_preview = false;     // stopped early because of limit_ms
  int sample_rate = 0;
};

// Synthesises the chapter's own text with `voice` into a mono MP3 at
// `out_mp3` (written to a temporary name first, then renamed). A chapter
// without words is narrated as its title. Throws ConvertError.
Narration narrate_chapter(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const std::filesystem::path& out_mp3);

using model::estimated_audio_ms;

// ------------------------------------------------------------- serialising

struct ChapterDetailsMeta {
  std::string id;  // chapter id
  std::int64_t updated_at_ms = 0;
};

// Exactly the chapter details record of the protocol: id, images, updated_at_ms,
// is_preview, text, timestamps{start_ms,end_ms,paragraph_timestamps[
// {start_ms,end_ms,sentence_timestamps[{start_ms,end_ms,word_timestamps[
// {start_ms,end_ms,text,page}]}]}]}. Only narrated sentences are listed.
nlohmann::json chapter_details_json(const Chapter& chapter, const Narration& narration,
                                    const ChapterDetailsMeta& meta);

}  // namespace sonvera::convert
