// espeak-ng in its synchronous mode. The library keeps global state, so
// calls are serialised.
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <string>

#include "convert/convert.hpp"
#include "convert/speech/speech_engine.hpp"

namespace sonvera::convert::detail {

namespace {

std::mutex& engine_mutex() {
  static std::mutex m;
  return m;
}

// The engine's callback has no context argument besides the per-event user
// data, so the sink of the running call lives here, guarded by engine_mutex.
Synthesis* g_sink = nullptr;
std::int64_t g_base = 0;  // samples already in the sink before this call

int on_synth(short* wav, int count, espeak_EVENT* events) {
  if (g_sink == nullptr) return 1;
  if (wav != nullptr && count > 0) g_sink->samples.insert(g_sink->samples.end(), wav, wav + count);
  for (auto* ev = events; ev != nullptr && ev->type != espeakEVENT_LIST_TERMINATED; ++ev) {
    // Zero-length word events are the engine's own end markers.
    if (ev->type == espeakEVENT_WORD && ev->length > 0 && ev->text_position > 0) {
      g_sink->words.push_back({ev->text_position, ev->length, g_base + ev->sample});
    }
  }
  return 0;
}

class EspeakEngine final : public SpeechEngine {
 public:
  EspeakEngine() {
    std::lock_guard lock(engine_mutex());
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK) {
      espeak_ng_ClearErrorContext(&context);
      throw ConvertError(ConvertError::Kind::Narration, "speech engine data not found");
    }
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
      throw ConvertError(ConvertError::Kind::Narration, "speech engine output failed to start");
    sample_rate_ = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(on_synth);
  }

  int sample_rate() const override { return sample_rate_; }

  void synthesize(std::string_view text, model::Voice voice, int words_per_minute,
                  Synthesis& out) override {
    const model::EngineVoice spoken_as = model::engine_voice(voice);
    std::lock_guard lock(engine_mutex());
    // Every call starts from a freshly loaded voice. The engine keeps the echo
    // of a call's last sound (voices with an echo) and starts the next call
    // with it: the next sentence would then open with the previous one's
    // ringing, its voice would seem to start earlier than it does, and the same
    // sentence would sound and time differently depending on what came before
    // it. Loading a voice takes about 0.2 ms, against tens for a sentence.
    const std::string voice_z(spoken_as.name);
    if (espeak_ng_SetVoiceByName(voice_z.c_str()) != ENS_OK)
      throw ConvertError(ConvertError::Kind::Narration, "speech voice not available: " + voice_z);
    // Loading a voice puts rate and pitch back to the engine's defaults.
    espeak_SetParameter(espeakRATE, words_per_minute, 0);
    espeak_SetParameter(espeakPITCH, spoken_as.pitch, 0);
    const std::string text_z(text);
    g_sink = &out;
    g_base = static_cast<std::int64_t>(out.samples.size());
    const auto status = espeak_ng_Synthesize(text_z.c_str(), text_z.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    espeak_ng_Synchronize();
    g_sink = nullptr;
    if (status != ENS_OK)
      throw ConvertError(ConvertError::Kind::Narration, "speech synthesis failed");
  }

 private:
  int sample_rate_ = 0;
};

}  // namespace

SpeechEngine& default_speech_engine() {
  static EspeakEngine engine;
  return engine;
}

}  // namespace sonvera::convert::detail
