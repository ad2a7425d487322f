// Where the voice actually is in synthesised samples. The engine's pauses are
// digital silence, so a low absolute threshold separates voice from pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonvera::convert::detail {

inline constexpr int kVoiceThreshold = 48;  // |sample| at or above counts as voice

// First index in [from, to) whose sample is voice; `to` when there is none.
std::size_t first_voiced(std::span<const std::int16_t> s, std::size_t from, std::size_t to);
// One past the last voiced index in [from, to); `from` when there is none.
std::size_t end_of_voice(std::span<const std::int16_t> s, std::size_t from, std::size_t to);
// True when the `window` samples from `at` hold no voice (a pause starts here).
bool silent_at(std::span<const std::int16_t> s, std::size_t at, std::size_t window);

// Independent check used to measure timing error: the first frame of
// `frame` samples from `from` whose RMS exceeds `rms_threshold`, as a sample
// index (the frame's start); `to` when none.
std::size_t rms_onset(std::span<const std::int16_t> s, std::size_t from, std::size_t to,
                      std::size_t frame, double rms_threshold);

}  // namespace sonvera::convert::detail
