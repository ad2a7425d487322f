#include "model/voices.hpp"

#include <array>

namespace sonvera::model {

namespace {

struct VoiceEntry {
  Voice voice;
  std::string_view name;
  EngineVoice engine;
};

// Each voice gets its own accent, variant and pitch so all five sound
// different. The settings view's samples are recorded from these same values
// (client/scripts/make-voice-samples.sh; a test keeps the two equal), so the
// voice a listener picks by its sample is the one that narrates. The engine
// library finds a voice by its file name: British English is "en" ("en-gb" is
// only a language tag, which the command-line tool falls back to and then
// drops the variant).
constexpr std::array<VoiceEntry, 5> kVoices = {{
    {Voice::Amy, "AMY", {"en+f3", 60}},
    {Voice::Dan, "DAN", {"en-us+m1", 35}},
    {Voice::Liv, "LIV", {"en+f4", 65}},
    {Voice::Scarlett, "SCARLETT", {"en-us+f2", 55}},
    {Voice::Will, "WILL", {"en-us+m3", 45}},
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

EngineVoice engine_voice(Voice voice) { return entry(voice).engine; }

std::vector<std::string_view> voice_names() {
  std::vector<std::string_view> out;
  for (const auto& v : kVoices) out.push_back(v.name);
  return out;
}

}  // namespace sonvera::model
