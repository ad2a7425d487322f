#include "convert/speech/narrate.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "convert/convert.hpp"
#include "convert/speech/onset.hpp"
#include "convert/speech/speech_engine.hpp"

namespace sonvera::convert {
namespace {

namespace fs = std::filesystem;

Chapter chapter_of(const std::vector<std::string>& paragraphs, const char* title = "Chapter") {
  Chapter c;
  c.title = title;
  for (const auto& p : paragraphs) c.paragraphs.push_back({split_sentences(p)});
  return c;
}

const Chapter& sample_chapter() {
  static const Chapter c = chapter_of({
      "The first sentence is short. Then, after a pause, a second one follows; it has a "
      "clause too. Dr. Smith paid $3.50 for it, e.g. yesterday.",
      "A new paragraph starts here. \"Quoted words,\" she said. The last sentence ends it.",
  });
  return c;
}

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("convert-narrate-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Length of an MP3 written by the encoder, from its frames and the encoder's
// header frame (which records the delay and padding to drop).
struct Mp3Info {
  std::int64_t samples = 0;
  int sample_rate = 0;
  int frame_samples = 0;
};

Mp3Info mp3_info(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string b = ss.str();
  static const int kRates[3][3] = {
      {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  static const int kBitrateV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                     112, 128, 160, 192, 224, 256, 320, 0};
  static const int kBitrateV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                     64, 80, 96, 112, 128, 144, 160, 0};
  Mp3Info info;
  std::size_t pos = 0, frames = 0;
  int delay = 0, padding = 0;
  while (pos + 4 <= b.size()) {
    const auto h = [&](std::size_t i) { return static_cast<unsigned char>(b[pos + i]); };
    if (h(0) != 0xFF || (h(1) & 0xE0) != 0xE0) break;
    const int version = (h(1) >> 3) & 3;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
    const int vi = version == 3 ? 0 : version == 2 ? 1 : 2;
    const int rate = kRates[vi][(h(2) >> 2) & 3];
    const int* bitrates = version == 3 ? kBitrateV1 : kBitrateV2;
    const int kbps = bitrates[h(2) >> 4];
    const int pad = (h(2) >> 1) & 1;
    const int spf = version == 3 ? 1152 : 576;
    const std::size_t size = static_cast<std::size_t>(spf / 8 * kbps * 1000 / rate + pad);
    if (size == 0) break;
    if (frames == 0) {
      info.sample_rate = rate;
      info.frame_samples = spf;
      const auto tag = b.find("LAME", pos);
      const bool header = b.substr(pos, size).find("Info") != std::string::npos ||
                          b.substr(pos, size).find("Xing") != std::string::npos;
      if (header && tag != std::string::npos && tag < pos + size) {
        const auto d = [&](std::size_t i) { return static_cast<unsigned char>(b[tag + 21 + i]); };
        delay = (d(0) << 4) | (d(1) >> 4);
        padding = ((d(1) & 0x0F) << 8) | d(2);
        pos += size;  // the header frame carries no audio
        ++frames;
        continue;
      }
    }
    info.samples += spf;
    pos += size;
    ++frames;
  }
  info.samples -= delay + padding;
  return info;
}

// The longest glottal period of the voice in `s`, in samples, from the
// voiced 30 ms frames' autocorrelation (the shortest lag that correlates
// nearly as well as the best one, so a period is not taken for two).
std::size_t longest_pitch_period(std::span<const std::int16_t> s, int rate) {
  const std::size_t frame = static_cast<std::size_t>(rate) * 30 / 1000;
  const std::size_t min_lag = static_cast<std::size_t>(rate) / 400;
  const std::size_t max_lag = static_cast<std::size_t>(rate) / 50;
  const auto dot = [&](std::size_t a, std::size_t b) {
    double sum = 0;
    for (std::size_t k = 0; k < frame; ++k) sum += double(s[a + k]) * double(s[b + k]);
    return sum;
  };
  std::size_t longest = 0;
  for (std::size_t at = 0; at + frame + max_lag <= s.size(); at += frame) {
    const double e0 = dot(at, at);
    if (std::sqrt(e0 / double(frame)) < 1000) continue;  // pause or faint consonant
    std::vector<double> r(max_lag + 1, 0);
    double best = 0;
    for (std::size_t lag = min_lag; lag <= max_lag; ++lag) {
      const double e1 = dot(at + lag, at + lag);
      r[lag] = e1 > 0 ? dot(at, at + lag) / std::sqrt(e0 * e1) : 0;
      best = std::max(best, r[lag]);
    }
    if (best < 0.8) continue;  // not periodic enough to be voice
    for (std::size_t lag = min_lag; lag <= max_lag; ++lag) {
      // A local peak close to the best.
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] &&
          (lag == max_lag || r[lag] >= r[lag + 1])) {
        longest = std::max(longest, lag);
        break;
      }
    }
  }
  return longest;
}

void expect_sound_timings(const Narration& n, std::size_t words) {
  ASSERT_EQ(n.words.size(), words);
  EXPECT_EQ(n.word_count, words);
  std::int64_t prev_start = -1, prev_end = 0;
  for (std::size_t i = 0; i < n.words.size(); ++i) {
    const auto& w = n.words[i];
    EXPECT_LT(w.start_ms, w.end_ms) << "word " << i;
    EXPECT_GT(w.start_ms, prev_start) << "word " << i;
    EXPECT_GE(w.start_ms, prev_end) << "word " << i << " overlaps the previous one";
    EXPECT_LE(w.end_ms, n.duration_ms);
    prev_start = w.start_ms;
    prev_end = w.end_ms;
  }
}

TEST(Narrate, TimingsCoverEveryWordAndEndWithTheAudio) {
  TempDir dir;
  const auto out = dir.path / "full.mp3";
  const Chapter& c = sample_chapter();
  const auto n = narrate_chapter(c, Voice::Will, {}, out);
  ASSERT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir.path / "full.mp3.part"));
  EXPECT_FALSE(n.is_preview);
  expect_sound_timings(n, c.word_count());

  const Mp3Info info = mp3_info(out);
  ASSERT_EQ(info.sample_rate, n.sample_rate) << fs::file_size(out);
  const double frame_ms = 1000.0 * info.frame_samples / info.sample_rate;
  const double audio_ms = 1000.0 * static_cast<double>(info.samples) / info.sample_rate;
  EXPECT_LE(std::abs(static_cast<double>(n.duration_ms) - audio_ms), frame_ms);
  EXPECT_LE(std::abs(static_cast<double>(n.words.back().end_ms) - audio_ms), frame_ms);
  EXPECT_EQ(estimated_audio_ms(c) > 0, true);
}

TEST(Narrate, PreviewStopsAfterWholeSentences) {
  TempDir dir;
  const Chapter& c = sample_chapter();
  NarrateOptions preview;
  preview.limit_ms = 1500;
  const auto p = narrate_chapter(c, Voice::Amy, preview, dir.path / "preview.mp3");
  const auto full = narrate_chapter(c, Voice::Amy, {}, dir.path / "full.mp3");
  EXPECT_TRUE(p.is_preview);
  EXPECT_LT(p.duration_ms, full.duration_ms);
  EXPECT_LT(p.words.size(), full.words.size());
  EXPECT_GE(p.duration_ms, 1500);
  // A prefix of whole sentences: the narrated word count ends on a sentence boundary.
  std::set<std::size_t> boundaries;
  std::size_t count = 0;
  for (const auto& para : c.paragraphs)
    for (const auto& s : para.sentences) boundaries.insert(count += s.words.size());
  EXPECT_TRUE(boundaries.count(p.words.size())) << p.words.size();
  expect_sound_timings(p, p.words.size());
  // The preview's words must sit where the full narration puts them, as the
  // listener moves from one file to the other. The engine lets a voiced sound
  // end on a whole glottal period, so its phoneme edges move by up to one of
  // the voice's periods from run to run; anything more (a lost lead-in, a
  // pause of another length, audio left over from the previous sentence) is
  // a fault. One millisecond more for rounding both starts to milliseconds.
  std::vector<std::int16_t> audio;
  (void)detail::narrate_to_sink(
      c, Voice::Amy, {},
      [&](std::vector<std::int16_t>&& b) { audio.insert(audio.end(), b.begin(), b.end()); },
      nullptr);
  const double period_ms = 1000.0 *
                           static_cast<double>(longest_pitch_period(audio, full.sample_rate)) /
                           full.sample_rate;
  ASSERT_GT(period_ms, 0) << "no voiced sound found";
  for (std::size_t i = 0; i < p.words.size(); ++i)
    EXPECT_NEAR(p.words[i].start_ms, full.words[i].start_ms, period_ms + 1) << "word " << i;
}

// The sentences a narration said, in their paragraphs.
Chapter said(const Chapter& c, const Narration& n) {
  Chapter out = c;
  out.paragraphs.clear();
  std::size_t words = 0;
  for (const auto& p : c.paragraphs) {
    if (words >= n.word_count) break;
    out.paragraphs.emplace_back();
    for (const auto& sentence : p.sentences) {
      if (words >= n.word_count) break;
      out.paragraphs.back().sentences.push_back(sentence);
      words += sentence.words.size();
    }
  }
  return out;
}

// A narration made from the first pages of a document serves the whole
// document's chapter exactly when narrating that would say the same.
TEST(Narrate, ANarrationCarriesOverToAChapterThatSaysTheSame) {
  TempDir dir;
  const std::vector<std::string> opening = {
      "The first sentence is short. Then a second one follows.",
      "A new paragraph starts here. It goes on for a while."};
  NarrateOptions preview;
  preview.limit_ms = 2500;
  const Chapter before = chapter_of(opening);
  const auto cut = narrate_chapter(before, Voice::Amy, preview, dir.path / "cut.mp3");
  ASSERT_TRUE(cut.is_preview);
  ASSERT_EQ(cut.word_count, 10u) << "the first paragraph's two sentences";
  const Chapter whole_before = chapter_of({"Only this. And this."});
  const auto whole = narrate_chapter(whole_before, Voice::Amy, preview, dir.path / "whole.mp3");
  ASSERT_FALSE(whole.is_preview);

  const struct {
    const char* name;
    const Chapter& before;
    const Narration& narration;
    Chapter after;
    bool carries;
  } cases[] = {
      {"the same chapter", before, cut, chapter_of(opening), true},
      {"more pages after it", before, cut,
       chapter_of({opening[0], opening[1], "And a third paragraph."}), true},
      {"other words after the cut", before, cut,
       chapter_of({opening[0], "Another paragraph altogether."}), true},
      {"another word before the cut", before, cut,
       chapter_of({"The first sentence is long. Then a second one follows.", opening[1]}), false},
      {"a paragraph ending before the cut", before, cut,
       chapter_of({"The first sentence is short.", "Then a second one follows.", opening[1]}),
       false},
      {"nothing after the cut", before, cut, said(before, cut), false},
      {"a whole narration, the same chapter", whole_before, whole,
       chapter_of({"Only this. And this."}), true},
      {"a whole narration, a longer chapter", whole_before, whole,
       chapter_of({"Only this. And this. And more."}), false},
      {"a whole narration, in two paragraphs", whole_before, whole,
       chapter_of({"Only this.", "And this."}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(narration_carries_over(c.before, c.narration, c.after), c.carries) << c.name;
}

TEST(Narrate, StartsAfterPausesSitOnTheVoice) {
  std::vector<std::int16_t> audio;
  detail::NarrationTrace trace;
  const auto n = detail::narrate_to_sink(
      sample_chapter(), Voice::Dan, {},
      [&](std::vector<std::int16_t>&& b) { audio.insert(audio.end(), b.begin(), b.end()); },
      &trace);
  const std::span<const std::int16_t> s(audio);
  ASSERT_EQ(trace.start_sample.size(), n.words.size());
  const std::size_t probe = static_cast<std::size_t>(n.sample_rate / 200);  // 5 ms
  std::size_t paused = 0;
  for (std::size_t i = 0; i < trace.start_sample.size(); ++i) {
    if (!trace.after_pause[i]) continue;
    ++paused;
    const auto at = static_cast<std::size_t>(trace.start_sample[i]);
    EXPECT_GE(std::abs(static_cast<int>(s[at])), detail::kVoiceThreshold) << "word " << i;
    EXPECT_TRUE(detail::silent_at(s, at - probe, probe)) << "word " << i;
  }
  EXPECT_GE(paused, 4u);  // every sentence start plus the clause pauses
}

// An engine of our own: each word a stretch of silence, where its event
// falls, then a tone.
class ToneEngine final : public detail::SpeechEngine {
 public:
  static constexpr int kRate = 8000;
  static constexpr int kGapMs = 10;
  static constexpr int kToneMs = 100;

  int sample_rate() const override { return kRate; }
  void synthesize(std::string_view text, Voice, int, detail::Synthesis& out) override {
    ++calls;
    int pos = 1;  // ASCII text: a byte is a code point
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w; pos += static_cast<int>(w.size()) + 1) {
      out.words.push_back(
          {pos, static_cast<int>(w.size()), static_cast<std::int64_t>(out.samples.size())});
      out.samples.insert(out.samples.end(), kRate * kGapMs / 1000, 0);
      for (int i = 0; i < kRate * kToneMs / 1000; ++i) out.samples.push_back(i % 2 ? 4000 : -4000);
    }
  }
  int calls = 0;
};

TEST(Narrate, AnotherEngineIsTimedByTheSameRules) {
  ToneEngine engine;
  const Chapter c = chapter_of({"One two three. Four five.", "Six."});
  std::size_t samples = 0;
  const auto n = detail::narrate_to_sink(
      c, Voice::Will, {}, [&](std::vector<std::int16_t>&& b) { samples += b.size(); }, nullptr,
      engine);
  EXPECT_EQ(engine.calls, 3);  // one call a sentence
  EXPECT_EQ(n.sample_rate, ToneEngine::kRate);
  expect_sound_timings(n, 6);
  EXPECT_EQ(n.duration_ms, static_cast<std::int64_t>(samples * 1000 / ToneEngine::kRate));
  // Starts sit on each tone, past the gap the engine's event points at; a
  // word ends where the next begins, the gap being too short to show.
  constexpr std::int64_t word = ToneEngine::kToneMs + ToneEngine::kGapMs;
  const std::int64_t s0 = detail::kLeadInMs;
  const std::int64_t s3 = s0 + 3 * word - ToneEngine::kGapMs + detail::kSentencePauseMs;
  const std::int64_t s5 = s3 + 2 * word - ToneEngine::kGapMs + detail::kParagraphPauseMs;
  const std::vector<std::int64_t> starts = {s0, s0 + word, s0 + 2 * word, s3, s3 + word, s5};
  const std::vector<std::int64_t> ends = {s0 + word,
                                          s0 + 2 * word,
                                          s0 + 3 * word - ToneEngine::kGapMs,
                                          s3 + word,
                                          s3 + 2 * word - ToneEngine::kGapMs,
                                          s5 + ToneEngine::kToneMs};
  ASSERT_EQ(n.words.size(), starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(n.words[i].start_ms, starts[i]) << "word " << i;
    EXPECT_EQ(n.words[i].end_ms, ends[i]) << "word " << i;
  }
  EXPECT_EQ(n.duration_ms, ends.back());
}

TEST(Voices, FiveDistinctVoicesByName) {
  std::set<std::string_view> engines;
  for (const char* name : {"AMY", "DAN", "LIV", "SCARLETT", "WILL"}) {
    const auto v = voice_from_name(name);
    ASSERT_TRUE(v.has_value()) << name;
    EXPECT_EQ(voice_name(*v), name);
    engines.insert(engine_voice(*v).name);
  }
  EXPECT_EQ(engines.size(), 5u);
  EXPECT_FALSE(voice_from_name("amy").has_value());
  EXPECT_FALSE(voice_from_name("BOB").has_value());
}

// The settings view's samples are recorded by a script from its own list of
// voices; a listener picks a voice by its sample, so that list must be the
// narration's.
TEST(Voices, SamplesAreRecordedWithTheNarratingVoices) {
  const fs::path script = fs::path(SONVERA_REPO_DIR) / "client/scripts/make-voice-samples.sh";
  std::ifstream in(script);
  ASSERT_TRUE(in) << script;
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string command, name, engine;
    int pitch = -1;
    if (!(words >> command) || command != "sample") continue;
    ASSERT_TRUE(words >> name >> engine >> pitch) << line;
    std::string upper = name;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto voice = voice_from_name(upper);
    ASSERT_TRUE(voice.has_value()) << line;
    EXPECT_EQ(engine_voice(*voice).name, engine) << line;
    EXPECT_EQ(engine_voice(*voice).pitch, pitch) << line;
    seen.insert(upper);
  }
  EXPECT_EQ(seen.size(), model::voice_names().size());
}

// Voices with an echo leave their last sound ringing in the engine; a
// sentence must not open with the previous one's ring. The engine starts an
// utterance like this one with a few milliseconds of silence, which the ring
// would fill.
TEST(Voices, ASentenceOpensWithoutThePreviousOnesEcho) {
  auto& engine = detail::default_speech_engine();
  const std::size_t probe = static_cast<std::size_t>(engine.sample_rate() / 200);  // 5 ms
  for (Voice v : {Voice::Amy, Voice::Dan, Voice::Liv, Voice::Scarlett, Voice::Will}) {
    detail::Synthesis before, next;
    engine.synthesize("Everything ends loudly here!", v, 175, before);
    engine.synthesize("The first sentence is short.", v, 175, next);
    ASSERT_FALSE(next.samples.empty()) << voice_name(v);
    EXPECT_TRUE(detail::silent_at(next.samples, 0, probe)) << voice_name(v);
  }
}

TEST(Voices, EveryVoiceSpeaks) {
  TempDir dir;
  const Chapter c = chapter_of({"Hello there."});
  std::set<std::int64_t> lengths;
  for (Voice v : {Voice::Amy, Voice::Dan, Voice::Liv, Voice::Scarlett, Voice::Will}) {
    const auto n = narrate_chapter(c, v, {}, dir.path / "v.mp3");
    EXPECT_EQ(n.words.size(), 2u) << voice_name(v);
    lengths.insert(n.duration_ms);
  }
  EXPECT_GE(lengths.size(), 3u);  // different voices, different timing
}

TEST(Narrate, ChapterWithoutWordsSpeaksItsTitle) {
  TempDir dir;
  Chapter c;
  c.title = "Part Two";
  const auto n = narrate_chapter(c, Voice::Liv, {}, dir.path / "t.mp3");
  EXPECT_EQ(n.words.size(), 2u);
  const auto j = chapter_details_json(c, n, {"ch", 5});
  EXPECT_EQ(j["text"], "Part Two");
  EXPECT_EQ(j["timestamps"]["paragraph_timestamps"][0]["sentence_timestamps"][0]["word_timestamps"]
                .size(),
            2u);
}

TEST(Narrate, UnwritableTargetFailsCleanly) {
  EXPECT_THROW(
      (void)narrate_chapter(chapter_of({"Hi."}), Voice::Will, {}, "/nonexistent-dir/x/out.mp3"),
      ConvertError);
}

TEST(Details, ShapeAndIntervalsFollowTheWords) {
  TempDir dir;
  const Chapter& c = sample_chapter();
  NarrateOptions preview;
  preview.limit_ms = 1500;
  for (const auto& opts : {NarrateOptions{}, preview}) {
    const auto n = narrate_chapter(c, Voice::Scarlett, opts, dir.path / "d.mp3");
    ASSERT_FALSE(n.words.empty());  // else the walk below would check nothing
    const auto j = chapter_details_json(c, n, {"chapter-7", 1700000000000});
    std::set<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"id", "images", "updated_at_ms", "is_preview", "text",
                                           "timestamps"}));
    EXPECT_EQ(j["id"], "chapter-7");
    EXPECT_EQ(j["updated_at_ms"], 1700000000000);
    EXPECT_TRUE(j["images"].is_array());
    EXPECT_EQ(j["is_preview"], n.is_preview);
    EXPECT_EQ(j["text"], c.text());
    const auto& ts = j["timestamps"];
    std::size_t wi = 0;
    for (const auto& p : ts["paragraph_timestamps"]) {
      const auto& sentences = p["sentence_timestamps"];
      ASSERT_FALSE(sentences.empty());
      EXPECT_EQ(p["start_ms"], sentences.front()["start_ms"]);
      EXPECT_EQ(p["end_ms"], sentences.back()["end_ms"]);
      for (const auto& s : sentences) {
        const auto& words = s["word_timestamps"];
        EXPECT_EQ(s["start_ms"], words.front()["start_ms"]);
        EXPECT_EQ(s["end_ms"], words.back()["end_ms"]);
        for (const auto& w : words) {
          ASSERT_LT(wi, n.words.size());
          EXPECT_EQ(w["start_ms"], n.words[wi].start_ms);
          EXPECT_EQ(w["end_ms"], n.words[wi].end_ms);
          EXPECT_TRUE(w["text"].is_string());
          EXPECT_EQ(w["page"], 1);
          ++wi;
        }
      }
    }
    EXPECT_EQ(wi, n.words.size());
    EXPECT_EQ(ts["start_ms"], n.words.front().start_ms);
    EXPECT_EQ(ts["end_ms"], n.words.back().end_ms);
  }
}

}  // namespace
}  // namespace sonvera::convert
