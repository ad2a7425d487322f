// The speech engine behind narration: a sentence of text in, its samples and
// where each word begins out. Narration works with whatever engine it is
// handed; espeak-ng (espeak_engine.cpp) is the one the service ships.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/voices.hpp"

namespace sonvera::convert::detail {

struct WordEvent {
  int char_pos = 0;  // 1-based code-point position in the synthesised text
  int length = 0;    // code points
  std::int64_t sample = 0;
};

struct Synthesis {
  std::vector<std::int16_t> samples;  // mono
  std::vector<WordEvent> words;
};

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;

  // Of every sample it makes.
  virtual int sample_rate() const = 0;

  // Appends the speech of `text` to `out`. Each call sounds the same
  // whatever came before it. Safe to call from several threads. Throws
  // ConvertError.
  virtual void synthesize(std::string_view text, model::Voice voice, int words_per_minute,
                          Synthesis& out) = 0;
};

// The process-wide espeak-ng engine; started on first use. Throws ConvertError.
SpeechEngine& default_speech_engine();

}  // namespace sonvera::convert::detail
