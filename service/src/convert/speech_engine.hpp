// Thin, serialised wrapper over the speech engine's synchronous mode.
#pragma once

#include <cstdint>
#include <string>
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
  std::vector<std::int16_t> samples;
  std::vector<WordEvent> words;
};

class SpeechEngine {
 public:
  // The process-wide engine; initialised on first use. Throws ConvertError.
  static SpeechEngine& instance();

  int sample_rate() const { return sample_rate_; }

  // Appends to `out`. Safe to call from several threads (calls are serialised).
  void synthesize(std::string_view text, const model::EngineVoice& voice, int words_per_minute,
                  Synthesis& out);

 private:
  SpeechEngine();
  int sample_rate_ = 0;
};

}  // namespace sonvera::convert::detail
