/*
 * Finds where voice starts, stops or is absent by testing single samples against one amplitude
 * threshold, while rms_onset judges by the energy of a whole frame.
 */
#include "convert/speech/onset.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonvera::convert::detail {

namespace {
bool voiced(std::int16_t x) { return std::abs(static_cast<int>(x)) >= kVoiceThreshold; }
}  // namespace

std::size_t first_voiced(std::span<const std::int16_t> s, std::size_t from, std::size_t to) {
  to = std::min(to, s.size());
  for (std::size_t i = from; i < to; ++i)
    if (voiced(s[i])) return i;
  return to;
}

std::size_t end_of_voice(std::span<const std::int16_t> s, std::size_t from, std::size_t to) {
  to = std::min(to, s.size());
  for (std::size_t i = to; i > from; --i)
    if (voiced(s[i - 1])) return i;
  return from;
}

// The window is cut at the end of the samples, so running out of audio counts as silence.
bool silent_at(std::span<const std::int16_t> s, std::size_t at, std::size_t window) {
  return first_voiced(s, at, at + window) >= std::min(at + window, s.size());
}

// Frames overlap by half: with frame 100 it tries from, from + 50, from + 100. A tail shorter than
// a frame is not examined, and frame must be at least 2 or the step would be zero.
std::size_t rms_onset(std::span<const std::int16_t> s, std::size_t from, std::size_t to,
                      std::size_t frame, double rms_threshold) {
  to = std::min(to, s.size());
  for (std::size_t i = from; i + frame <= to; i += frame / 2) {
    double sum = 0;
    for (std::size_t k = 0; k < frame; ++k) sum += double(s[i + k]) * double(s[i + k]);
    if (std::sqrt(sum / double(frame)) > rms_threshold) return i;
  }
  return to;
}

}  // namespace sonvera::convert::detail
