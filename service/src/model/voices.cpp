#include "model/voices.hpp"

#include <array>

namespace sonvera::model {

namespace {

struct VoiceEntry {
  Voice voice;
  std::string_view name;
  std::string_view engine;
};

// Each voice gets its own accent and variant so all five sound different.
constexpr std::array<VoiceEntry, 5> kVoices = {{
    {Voice::Amy, "AMY", "en-us+f2"},
    {Voice::Dan, "DAN", "en+m1"},
    {Voice::Liv, "LIV", "en+f3"},
    {Voice::Scarlett, "SCARLETT", "en-us+f4"},
    {Voice::Will, "WILL", "en-us+m3"},
}};

const VoiceEntry& entry(Voice voice) {
  for (const auto& v : kVoices)
    if (v.voice == voice) return v;
  return kVoices.back();
}

}  // namespace

std::optional<Voice> voice_from_name(std::string_view name) {
  for (const auto& v : kVoices)
    if (v.name == name) return v.voice;
  return std::nullopt;
}

std::string_view voice_name(Voice voice) { return entry(voice).name; }

std::string_view engine_voice(Voice voice) { return entry(voice).engine; }

std::vector<std::string_view> voice_names() {
  std::vector<std::string_view> out;
  for (const auto& v : kVoices) out.push_back(v.name);
  return out;
}

}  // namespace sonvera::model
