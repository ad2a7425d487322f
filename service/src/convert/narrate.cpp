// Chapter text → speech samples → MP3, with per-word timings.
#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "internal.hpp"
#include "mp3_encoder.hpp"
#include "narrate_internal.hpp"
#include "onset.hpp"
#include "speech_engine.hpp"

namespace sonvera::convert {

namespace {

// Both pauses are inserted between sentences by the narrator, in place of the silence that is
// trimmed from the engine's audio.
constexpr int kSentencePauseMs = 280;
constexpr int kParagraphPauseMs = 560;
constexpr int kLeadInMs = 40;
constexpr int kSilentProbeMs = 2;  // silence this long at an event = the word follows a pause
constexpr int kMinGapMs = 25;      // shorter gaps between words are not shown as pauses
constexpr std::size_t kBlockSamples = 22050 * 4;  // hand-over size to the encoder

// Rounds to the nearest millisecond: at 22050 Hz, 33 samples give 1 and 34 give 2.
std::int64_t to_ms(std::int64_t samples, int rate) { return (samples * 1000 + rate / 2) / rate; }

}  // namespace

namespace detail {

// Works sentence by sentence: synthesise, map the engine's events to words, settle each word's
// start and end, then append the trimmed audio. Positions are relative to the sentence until
// `shift` turns them into chapter samples.
Narration narrate_to_sink(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const PcmSink& sink, NarrationTrace* trace) {
  auto& engine = SpeechEngine::instance();
  const int rate = engine.sample_rate();
  // Rounds down: at 22050 Hz, 40 ms is 882 samples and 25 ms is 551.
  const auto ms_samples = [rate](int ms) { return static_cast<std::size_t>(ms) * rate / 1000; };
  const model::EngineVoice spoken_as = engine_voice(voice);
  const int wpm = std::clamp(options.words_per_minute, 80, 450);

  Narration result;
  result.sample_rate = rate;
  std::vector<std::int64_t> starts, ends;  // chapter samples
  std::vector<std::int16_t> pending(ms_samples(kLeadInMs), 0);
  // The chapter position of the next sample to be appended. It has to grow with every append to
  // `pending`, because word times are derived from it.
  std::int64_t total = static_cast<std::int64_t>(pending.size());
  const auto emit = [&](const std::int16_t* data, std::size_t n) {
    pending.insert(pending.end(), data, data + n);
    total += static_cast<std::int64_t>(n);
    // Checked only after a whole append, so a block may be larger than kBlockSamples but a
    // sentence is not split.
    if (pending.size() >= kBlockSamples) {
      sink(std::move(pending));
      pending = {};
      pending.reserve(kBlockSamples + 1);
    }
  };
  const auto emit_silence = [&](std::size_t n) {
    pending.insert(pending.end(), n, 0);
    total += static_cast<std::int64_t>(n);
  };

  const auto paragraphs = narrated_paragraphs(chapter);
  std::size_t sentences_total = 0;
  for (const auto& p : paragraphs) sentences_total += p.sentences.size();
  std::size_t sentences_done = 0;

  Synthesis syn;
  std::string text;
  std::vector<int> word_pos;  // 1-based code-point start of each word in `text`
  bool stop = false;
  bool first_sentence = true;
  for (std::size_t pi = 0; pi < paragraphs.size() && !stop; ++pi) {
    for (std::size_t si = 0; si < paragraphs[pi].sentences.size() && !stop; ++si) {
      const auto& words = paragraphs[pi].sentences[si].words;
      if (words.empty()) continue;
      text.clear();
      word_pos.clear();
      for (std::size_t wi = 0; wi < words.size(); ++wi) {
        if (wi > 0) text += ' ';
        // Taken before the word is appended. For the spoken text "Hi there" the starts are 1 and
        // 4.
        word_pos.push_back(static_cast<int>(utf8_length(text)) + 1);
        text += speech_form(words[wi].text, wi + 1 == words.size());
      }
      syn.samples.clear();
      syn.words.clear();
      engine.synthesize(text, spoken_as, wpm, syn);
      const std::span<const std::int16_t> s(syn.samples);
      const std::size_t n = words.size();

      // Engine events → first event sample per word.
      std::vector<std::int64_t> ev(n, -1);
      for (const auto& e : syn.words) {
        // Finds the last word that starts at or before the event: with starts 1 and 4, position 5
        // belongs to the second word. An event before the first start is skipped.
        const auto it = std::upper_bound(word_pos.begin(), word_pos.end(), e.char_pos);
        if (it == word_pos.begin()) continue;
        const auto wi = static_cast<std::size_t>(it - word_pos.begin() - 1);
        // Later events within the same word must not move its start.
        if (ev[wi] < 0) ev[wi] = e.sample;
      }
      const std::size_t lead = first_voiced(s, 0, s.size());
      // In a sentence without voice, lead is the sample count and end_of_voice() gives 0; the
      // maximum keeps tail - lead at zero rather than negative.
      const std::size_t tail = std::max(end_of_voice(s, 0, s.size()), lead);
      // Words the engine gave no event are spread between their neighbours.
      for (std::size_t i = 0; i < n;) {
        if (ev[i] >= 0) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < n && ev[j] < 0) ++j;
        // With events at 1000 and 4000 around two words without one, those words get 2000 and
        // 3000. A gap at the start of the sentence counts from lead, one at its end runs up to
        // tail.
        const std::int64_t a = i == 0 ? static_cast<std::int64_t>(lead) : ev[i - 1];
        const std::int64_t b = j == n ? static_cast<std::int64_t>(tail) : ev[j];
        for (std::size_t k = i; k < j; ++k)
          ev[k] = a + (b - a) * static_cast<std::int64_t>(k - i + (i == 0 ? 0 : 1)) /
                          static_cast<std::int64_t>(j - i + 1);
        i = j;
      }
      std::vector<std::int64_t> st(n), en(n);
      std::vector<bool> paused(n, false);
      // Keeps starts from running backwards when the engine's events are out of order.
      std::int64_t floor_at = static_cast<std::int64_t>(lead);
      for (std::size_t i = 0; i < n; ++i) {
        std::int64_t x = std::clamp<std::int64_t>(ev[i], lead, tail);
        x = std::max(x, floor_at);
        // Limits the onset search, so that a word cannot take over the voice of the next one.
        const std::size_t next_ev =
            i + 1 < n ? static_cast<std::size_t>(std::clamp<std::int64_t>(ev[i + 1], x, tail))
                      : tail;
        if (i == 0) {
          paused[i] = ev[i] < static_cast<std::int64_t>(lead);
          // The audio is cut at lead, so the first word starts exactly there, whatever its event
          // says.
          x = static_cast<std::int64_t>(lead);
        } else if (silent_at(s, static_cast<std::size_t>(x), ms_samples(kSilentProbeMs))) {
          // The engine marks the start of the pause before the word, not the voice.
          paused[i] = true;
          if (options.correct_onsets) {
            const std::size_t on = first_voiced(s, static_cast<std::size_t>(x), next_ev);
            // If no voice is found before the next word's event, the event position stays.
            if (on < next_ev) x = static_cast<std::int64_t>(on);
          }
        }
        st[i] = x;
        floor_at = x;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t next = i + 1 < n ? st[i + 1] : static_cast<std::int64_t>(tail);
        std::int64_t e = static_cast<std::int64_t>(
            end_of_voice(s, static_cast<std::size_t>(st[i]), static_cast<std::size_t>(next)));
        // With the next start at 10000 and 551 samples as the smallest gap, voice ending at 9600
        // is stretched to 10000, while voice ending at 9000 stays. A word without any voice also
        // reaches to the next start.
        if (e <= st[i] || next - e < static_cast<std::int64_t>(ms_samples(kMinGapMs))) e = next;
        en[i] = e;
      }

      // The pause goes before a sentence rather than after it, so the chapter does not end in
      // added silence.
      if (!first_sentence) emit_silence(ms_samples(si == 0 ? kParagraphPauseMs : kSentencePauseMs));
      first_sentence = false;
      // Must be computed after the pause and before emit(), when total is where sample `lead` will
      // land. For a first sentence with total 882 and lead 300 the shift is 582, which puts its
      // first word at 882.
      const std::int64_t shift = total - static_cast<std::int64_t>(lead);
      for (std::size_t i = 0; i < n; ++i) {
        starts.push_back(st[i] + shift);
        ends.push_back(en[i] + shift);
        if (trace != nullptr) {
          trace->event_sample.push_back(std::clamp<std::int64_t>(ev[i], lead, tail) + shift);
          trace->start_sample.push_back(st[i] + shift);
          trace->after_pause.push_back(paused[i]);
        }
      }
      emit(syn.samples.data() + lead, tail - lead);
      ++sentences_done;
      // Tested after a complete sentence, so a preview ends at a sentence end and may run past the
      // limit.
      if (options.limit_ms && to_ms(total, rate) >= *options.limit_ms &&
          sentences_done < sentences_total) {
        result.is_preview = true;
        stop = true;
      }
    }
  }
  if (total == static_cast<std::int64_t>(ms_samples(kLeadInMs)) && starts.empty())
    emit_silence(ms_samples(500));  // nothing to say: a short silent file, still valid
  // Hands over the remainder, including silence, which emit_silence() does not send by itself.
  if (!pending.empty()) sink(std::move(pending));

  result.duration_ms = to_ms(total, rate);
  result.words.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i)
    result.words.push_back({to_ms(starts[i], rate), to_ms(ends[i], rate)});
  result.word_count = result.words.size();
  return result;
}

}  // namespace detail

// Encodes into a ".part" file beside the target and renames it only after finish() succeeds, so a
// failed run leaves no half-written file under the final name.
Narration narrate_chapter(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const std::filesystem::path& out_mp3) {
  auto tmp = out_mp3;
  tmp += ".part";
  const int rate = detail::SpeechEngine::instance().sample_rate();
  try {
    Narration result;
    {
      // The inner scope destroys the writer before the handler below runs: its worker is joined
      // and the file closed by the time the partial file is removed.
      detail::AsyncMp3Writer writer(tmp, rate, std::clamp(options.mp3_kbps, 8, 160));
      result = detail::narrate_to_sink(
          chapter, voice, options,
          [&writer](std::vector<std::int16_t>&& block) { writer.push(std::move(block)); }, nullptr);
      writer.finish();
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out_mp3, ec);
    if (ec) throw ConvertError(ConvertError::Kind::Narration, "cannot store " + out_mp3.string());
    return result;
  } catch (...) {
    std::error_code ignored;
    // The error_code overload does not throw, so the original exception is the one that reaches
    // the caller.
    std::filesystem::remove(tmp, ignored);
    throw;
  }
}

}  // namespace sonvera::convert
