// Narration core, exposed for the benchmark and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "convert.hpp"

namespace sonvera::convert::detail {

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
                          const PcmSink& sink, NarrationTrace* trace);

}  // namespace sonvera::convert::detail
