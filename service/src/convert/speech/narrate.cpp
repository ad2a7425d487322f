// Chapter text → speech samples → MP3, with per-word timings.
#include "convert/speech/narrate.hpp"

#include <algorithm>
#include <span>
#include <system_error>

#include "convert/reading/chapters.hpp"
#include "convert/reading/segment.hpp"
#include "convert/speech/mp3_encoder.hpp"
#include "convert/speech/onset.hpp"
#include "convert/text.hpp"

namespace sonvera::convert {

namespace detail {

namespace {

constexpr int kSilentProbeMs = 2;  // silence this long at an event = the word follows a pause
constexpr int kMinGapMs = 25;      // shorter gaps between words are not shown as pauses
constexpr std::size_t kBlockSamples = 22050 * 4;  // hand-over size to the encoder

std::int64_t to_ms(std::int64_t samples, int rate) { return (samples * 1000 + rate / 2) / rate; }

std::size_t ms_samples(int ms, int rate) { return static_cast<std::size_t>(ms) * rate / 1000; }

// The chapter audio as it grows: handed to the sink in blocks of about
// kBlockSamples, in order.
class ChapterAudio {
 public:
  ChapterAudio(const PcmSink& sink, std::size_t lead_in) : sink_(sink), pending_(lead_in, 0) {
    total_ = static_cast<std::int64_t>(lead_in);
  }

  void append(const std::int16_t* data, std::size_t n) {
    pending_.insert(pending_.end(), data, data + n);
    total_ += static_cast<std::int64_t>(n);
    if (pending_.size() >= kBlockSamples) {
      sink_(std::move(pending_));
      pending_ = {};
      pending_.reserve(kBlockSamples + 1);
    }
  }
  void silence(std::size_t n) {
    pending_.insert(pending_.end(), n, 0);
    total_ += static_cast<std::int64_t>(n);
  }
  void finish() {
    if (!pending_.empty()) sink_(std::move(pending_));
  }
  std::int64_t total() const { return total_; }

 private:
  const PcmSink& sink_;
  std::vector<std::int16_t> pending_;
  std::int64_t total_ = 0;
};

// One sentence's words in samples of its own synthesis.
struct SentenceTimes {
  std::size_t lead = 0;  // first voiced sample
  std::size_t tail = 0;  // one past the last voiced sample
  std::vector<std::int64_t> event, start, end;
  std::vector<bool> after_pause;
};

// The first event sample of each word; -1 for words the engine gave none.
// `word_pos` holds each word's 1-based code-point start in the text spoken.
std::vector<std::int64_t> first_events(const Synthesis& syn, const std::vector<int>& word_pos) {
  std::vector<std::int64_t> ev(word_pos.size(), -1);
  for (const auto& e : syn.words) {
    const auto it = std::upper_bound(word_pos.begin(), word_pos.end(), e.char_pos);
    if (it == word_pos.begin()) continue;
    const auto wi = static_cast<std::size_t>(it - word_pos.begin() - 1);
    if (ev[wi] < 0) ev[wi] = e.sample;
  }
  return ev;
}

// Words the engine gave no event are spread between their neighbours.
void spread_missing_events(std::vector<std::int64_t>& ev, std::int64_t lead, std::int64_t tail) {
  const std::size_t n = ev.size();
  for (std::size_t i = 0; i < n;) {
    if (ev[i] >= 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && ev[j] < 0) ++j;
    const std::int64_t a = i == 0 ? lead : ev[i - 1];
    const std::int64_t b = j == n ? tail : ev[j];
    for (std::size_t k = i; k < j; ++k)
      ev[k] = a + (b - a) * static_cast<std::int64_t>(k - i + (i == 0 ? 0 : 1)) /
                      static_cast<std::int64_t>(j - i + 1);
    i = j;
  }
}

SentenceTimes time_sentence(std::span<const std::int16_t> s, std::vector<std::int64_t> ev, int rate,
                            bool correct_onsets) {
  SentenceTimes t;
  const std::size_t n = ev.size();
  t.lead = first_voiced(s, 0, s.size());
  t.tail = std::max(end_of_voice(s, 0, s.size()), t.lead);
  const auto lead = static_cast<std::int64_t>(t.lead);
  const auto tail = static_cast<std::int64_t>(t.tail);
  spread_missing_events(ev, lead, tail);
  t.start.resize(n);
  t.end.resize(n);
  t.after_pause.assign(n, false);
  std::int64_t floor_at = lead;
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t x = std::max(std::clamp<std::int64_t>(ev[i], lead, tail), floor_at);
    const std::size_t next_ev =
        i + 1 < n ? static_cast<std::size_t>(std::clamp<std::int64_t>(ev[i + 1], x, tail)) : t.tail;
    if (i == 0) {
      t.after_pause[i] = ev[i] < lead;
      x = lead;
    } else if (silent_at(s, static_cast<std::size_t>(x), ms_samples(kSilentProbeMs, rate))) {
      // The engine marks the start of the pause before the word, not the voice.
      t.after_pause[i] = true;
      if (correct_onsets) {
        const std::size_t on = first_voiced(s, static_cast<std::size_t>(x), next_ev);
        if (on < next_ev) x = static_cast<std::int64_t>(on);
      }
    }
    t.start[i] = x;
    floor_at = x;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t next = i + 1 < n ? t.start[i + 1] : tail;
    std::int64_t e = static_cast<std::int64_t>(
        end_of_voice(s, static_cast<std::size_t>(t.start[i]), static_cast<std::size_t>(next)));
    if (e <= t.start[i] || next - e < static_cast<std::int64_t>(ms_samples(kMinGapMs, rate)))
      e = next;
    t.end[i] = e;
  }
  for (auto& e : ev) e = std::clamp<std::int64_t>(e, lead, tail);
  t.event = std::move(ev);
  return t;
}

// The sentence's words as the engine is to say them, and where each starts.
std::string spoken_text(const std::vector<Word>& words, std::vector<int>& word_pos) {
  std::string text;
  word_pos.clear();
  for (std::size_t wi = 0; wi < words.size(); ++wi) {
    if (wi > 0) text += ' ';
    word_pos.push_back(static_cast<int>(utf8_length(text)) + 1);
    text += speech_form(words[wi].text, wi + 1 == words.size());
  }
  return text;
}

}  // namespace

Narration narrate_to_sink(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const PcmSink& sink, NarrationTrace* trace, SpeechEngine& engine) {
  const int rate = engine.sample_rate();
  const int wpm = std::clamp(options.words_per_minute, 80, 450);

  Narration result;
  result.sample_rate = rate;
  std::vector<std::int64_t> starts, ends;  // chapter samples
  ChapterAudio audio(sink, ms_samples(kLeadInMs, rate));

  const auto paragraphs = narrated_paragraphs(chapter);
  std::size_t sentences_total = 0;
  for (const auto& p : paragraphs) sentences_total += p.sentences.size();
  std::size_t sentences_done = 0;

  Synthesis syn;
  std::vector<int> word_pos;
  for (std::size_t pi = 0; pi < paragraphs.size() && !result.is_preview; ++pi) {
    for (std::size_t si = 0; si < paragraphs[pi].sentences.size() && !result.is_preview; ++si) {
      const auto& words = paragraphs[pi].sentences[si].words;
      if (words.empty()) continue;
      const std::string text = spoken_text(words, word_pos);
      syn.samples.clear();
      syn.words.clear();
      engine.synthesize(text, voice, wpm, syn);
      const SentenceTimes t =
          time_sentence(syn.samples, first_events(syn, word_pos), rate, options.correct_onsets);

      if (sentences_done > 0)
        audio.silence(ms_samples(si == 0 ? kParagraphPauseMs : kSentencePauseMs, rate));
      const std::int64_t shift = audio.total() - static_cast<std::int64_t>(t.lead);
      for (std::size_t i = 0; i < words.size(); ++i) {
        starts.push_back(t.start[i] + shift);
        ends.push_back(t.end[i] + shift);
        if (trace != nullptr) {
          trace->event_sample.push_back(t.event[i] + shift);
          trace->start_sample.push_back(t.start[i] + shift);
          trace->after_pause.push_back(t.after_pause[i]);
        }
      }
      audio.append(syn.samples.data() + t.lead, t.tail - t.lead);
      ++sentences_done;
      // A preview stops after the sentence that reaches its length.
      result.is_preview = options.limit_ms && to_ms(audio.total(), rate) >= *options.limit_ms &&
                          sentences_done < sentences_total;
    }
  }
  if (starts.empty() && audio.total() == static_cast<std::int64_t>(ms_samples(kLeadInMs, rate)))
    audio.silence(ms_samples(500, rate));  // nothing to say: a short silent file, still valid
  audio.finish();

  result.duration_ms = to_ms(audio.total(), rate);
  result.words.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i)
    result.words.push_back({to_ms(starts[i], rate), to_ms(ends[i], rate)});
  result.word_count = result.words.size();
  return result;
}

Narration narrate_to_mp3(SpeechEngine& engine, const Chapter& chapter, Voice voice,
                         const NarrateOptions& options, const std::filesystem::path& out_mp3) {
  auto tmp = out_mp3;
  tmp += ".part";
  const int rate = engine.sample_rate();
  try {
    Narration result;
    {
      AsyncMp3Writer writer(tmp, rate, std::clamp(options.mp3_kbps, 8, 160));
      result = narrate_to_sink(
          chapter, voice, options,
          [&writer](std::vector<std::int16_t>&& block) { writer.push(std::move(block)); }, nullptr,
          engine);
      writer.finish();
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out_mp3, ec);
    if (ec) throw ConvertError(ConvertError::Kind::Narration, "cannot store " + out_mp3.string());
    return result;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    throw;
  }
}

}  // namespace detail

Narration narrate_chapter(const Chapter& chapter, Voice voice, const NarrateOptions& options,
                          const std::filesystem::path& out_mp3) {
  return detail::narrate_to_mp3(detail::default_speech_engine(), chapter, voice, options, out_mp3);
}

namespace {

struct Spoken {
  std::size_t paragraph;
  const Sentence* sentence;
};

std::vector<Spoken> sentences_of(const std::vector<Paragraph>& paragraphs) {
  std::vector<Spoken> out;
  for (std::size_t p = 0; p < paragraphs.size(); ++p)
    for (const auto& s : paragraphs[p].sentences) out.push_back({p, &s});
  return out;
}

bool said_alike(const Spoken& x, const Spoken& y) {
  return x.paragraph == y.paragraph &&
         std::equal(x.sentence->words.begin(), x.sentence->words.end(), y.sentence->words.begin(),
                    y.sentence->words.end(),
                    [](const Word& a, const Word& b) { return a.text == b.text; });
}

}  // namespace

bool narration_carries_over(const Chapter& before, const Narration& narration,
                            const Chapter& after) {
  const auto a_paragraphs = detail::narrated_paragraphs(before);
  const auto b_paragraphs = detail::narrated_paragraphs(after);
  const auto a = sentences_of(a_paragraphs);
  const auto b = sentences_of(b_paragraphs);
  // Sentences are narrated whole and in order, a paragraph's first after a
  // longer pause: the ones this narration said.
  std::size_t said = 0, words = 0;
  while (said < a.size() && words < narration.word_count) words += a[said++].sentence->words.size();
  if (words != narration.word_count) return false;
  if (!narration.is_preview) said = a.size();  // what follows unsaid was nothing to say
  if (b.size() < said) return false;
  for (std::size_t k = 0; k < said; ++k)
    if (!said_alike(a[k], b[k])) return false;
  // A preview stops where it reached its length if there is more: `after`
  // would stop there too exactly when it has more as well.
  return narration.is_preview ? b.size() > said : b.size() == said;
}

}  // namespace sonvera::convert
