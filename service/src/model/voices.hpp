// The narration voices: the names the protocol uses and the speech engine's
// voice for each. The only list of them in the service.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sonvera::model {

enum class Voice { Amy, Dan, Liv, Scarlett, Will };

inline constexpr Voice kDefaultVoice = Voice::Will;

// "AMY", "DAN", "LIV", "SCARLETT", "WILL" (exact, upper case) → Voice.
std::optional<Voice> voice_from_name(std::string_view name);
std::string_view voice_name(Voice voice);
// What the speech engine is set to for a voice.
struct EngineVoice {
  std::string_view name;  // voice file and variant, e.g. "en-us+m3"
  int pitch = 50;         // the engine's base pitch, 0-100 (50 is its default)
};
EngineVoice engine_voice(Voice voice);
std::vector<std::string_view> voice_names();

}  // namespace sonvera::model
