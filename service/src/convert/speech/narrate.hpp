// Narration: a chapter's text through a speech engine into audio with a
// start and end for every word. Exposed beyond convert.hpp for the
// benchmark and the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "convert/convert.hpp"
#include "convert/speech/speech_engine.hpp"

namespace sonvera::convert::detail {

// Silence before the first word, between the sentences of a paragraph, and
// between paragraphs.
inline constexpr int kLeadInMs = 40;
inline constexpr int kSentencePauseMs = 280;
inline constexpr int kParagraphPauseMs = 560;

// Per-word detail of a narration in samples of the chapter audio.
struct NarrationTrace {
  std::vector<std::int64_t> event_sample;  // where the engine's word event put the start
  std::vector<std::int64_t> start_sample;  // start after onset correction
  std::vector<bool> after_pause;           // the word's event fell into silence
};

using PcmSink = std::function<void(std::vector<std::int16_t>&&)>;

// Synthesises the chapter's narrated text and hands the chapter audio to
// `sink` in order, in blocks. Fills the timings; `trace` may be null.
Narration narrate_to_sink(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const PcmSink& sink, NarrationTrace* trace,
                          SpeechEngine& engine = default_speech_engine());

// narrate_chapter with the engine given.
Narration narrate_to_mp3(SpeechEngine& engine, const Chapter& chapter, Voice voice,
                         const NarrateOptions& options, const std::filesystem::path& out_mp3);

}  // namespace sonvera::convert::detail
