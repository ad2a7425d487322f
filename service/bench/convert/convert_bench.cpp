// Narration speed and word-timing accuracy. Prints figures; asserts nothing.
//   convert_bench [words]   (default 5000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "convert/speech/mp3_encoder.hpp"
#include "convert/speech/narrate.hpp"
#include "convert/speech/onset.hpp"
#include "convert/speech/speech_engine.hpp"

using namespace sonvera::convert;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Process CPU time: on a shared machine wall time says more about the
// neighbours than about this code.
double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double since_ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A plain-text document of about `words` words: headings every ~1000 words,
// paragraphs of a few sentences, with the usual hazards (abbreviations,
// numbers, quotes, clauses).
std::string make_document(std::size_t words) {
  static const char* kSentences[] = {
      "The committee reviewed the results of the third quarter in detail.",
      "Dr. Allen noted that revenue grew by 4.5 percent, e.g. in the northern region.",
      "However, costs rose faster than expected; the margin shrank as a result.",
      "\"We need a clearer plan,\" she said, before the meeting moved on.",
      "Several members asked for more time to study the figures.",
      "In the end, the proposal was accepted with two small changes.",
      "Shipping delays, which had troubled the spring, were finally resolved.",
      "The next review is planned for March, after the annual audit.",
  };
  std::string out;
  // n counts words written so far, i is the running sentence number and chapter the number of
  // headings written.
  std::size_t n = 0, i = 0, chapter = 0;
  while (n < words) {
    // True at n = 0, which gives Section 1 before any text, and then once n reaches 1000, 2000 and
    // so on. The test runs between paragraphs, so a heading never splits one.
    if (n / 1000 >= chapter) out += "# Section " + std::to_string(++chapter) + "\n\n";
    // i carries on across paragraphs, so they alternate between the first four and last four
    // sentences. The word limit is tested before each sentence, so the text can overshoot it by
    // part of one sentence.
    for (int s = 0; s < 4 && n < words; ++s, ++i) {
      const std::string sentence = kSentences[i % 8];
      out += sentence + " ";
      // Words are spaces plus one: the first sentence has 10 spaces and counts as 11.
      n += static_cast<std::size_t>(std::count(sentence.begin(), sentence.end(), ' ') + 1);
    }
    out += "\n\n";
  }
  return out;
}

// Interpolates linearly between the two nearest ranks. For 10, 20, 30, 40 and p = 0.5, idx is 1.5,
// so the result lies halfway between 20 and 30, at 25. The vector is taken by value, so sorting
// leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double idx = p * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(idx));
  // Without the clamp, p = 1.0 would read one past the last element.
  const auto hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (idx - static_cast<double>(lo));
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t words = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 5000;
  // The process id keeps runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("convert-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  const std::string text = make_document(words);
  auto t0 = Clock::now();
  const Document doc = extract_document(text, "text/plain", "bench.txt");
  const double extract_ms = since_ms(t0);
  const auto chapters = flatten_chapters(doc);
  std::printf("document: %zu words, %zu chapters, extraction %.1f ms\n", doc.word_count(),
              chapters.size(), extract_ms);

  auto& engine = detail::default_speech_engine();
  const int rate = engine.sample_rate();
  const Chapter& first = *chapters.front();
  const Voice voice = Voice::Will;

  // 1. Bare synthesis of the first chapter, sentence by sentence.
  detail::Synthesis syn;
  t0 = Clock::now();
  double c0 = cpu_ms();
  for (const auto& p : first.paragraphs) {
    for (const auto& s : p.sentences) {
      // The sentence is rebuilt from its words, joined by spaces. Every call gets the same syn,
      // and the audio length below is read from it once, after the loop, so the figure relies on
      // samples piling up across calls.
      std::string line;
      for (const auto& w : s.words) line += w.text + " ";
      engine.synthesize(line, voice, 175, syn);
    }
  }
  const double synth_ms = since_ms(t0);
  const double synth_cpu = cpu_ms() - c0;
  // Samples over rate gives seconds: 44,100 samples at 22,050 Hz would be 2000 ms. The speed
  // figures divide this by the time spent, so 60,000 ms of audio made in 500 ms prints as 120x.
  const double synth_audio_ms = 1000.0 * static_cast<double>(syn.samples.size()) / rate;
  std::printf("synthesis only:   %8.0f ms audio in %7.1f ms = %6.1fx real time (CPU %6.1fx)\n",
              synth_audio_ms, synth_ms, synth_audio_ms / synth_ms, synth_audio_ms / synth_cpu);

  // 2. Bare encoding of the same samples.
  t0 = Clock::now();
  c0 = cpu_ms();
  {
    // The inner block destroys the writer before the timers are read, so finishing and closing the
    // file count as encoding time.
    detail::Mp3Writer writer(dir / "encode.mp3", rate, NarrateOptions{}.mp3_kbps);
    writer.encode(syn.samples.data(), syn.samples.size());
    writer.finish();
  }
  const double encode_ms = since_ms(t0);
  const double encode_cpu = cpu_ms() - c0;
  std::printf("encoding only:    %8.0f ms audio in %7.1f ms = %6.1fx real time (CPU %6.1fx)\n",
              synth_audio_ms, encode_ms, synth_audio_ms / encode_ms, synth_audio_ms / encode_cpu);

  // 3. The whole pipeline over every chapter: text → timings → MP3 → details JSON.
  t0 = Clock::now();
  // std::clock adds up the CPU time of all threads in the process, so the CPU figure can be lower
  // than the wall-clock one when threads overlap.
  c0 = cpu_ms();
  double audio_ms = 0;
  std::size_t narrated_words = 0, json_bytes = 0;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const auto n =
        narrate_chapter(*chapters[i], voice, {}, dir / ("ch" + std::to_string(i) + ".mp3"));
    audio_ms += static_cast<double>(n.duration_ms);
    narrated_words += n.word_count;
    // The JSON is built and serialized inside the timed loop, but just its size is kept.
    json_bytes += chapter_details_json(*chapters[i], n, {"c" + std::to_string(i), 0}).dump().size();
  }
  const double pipeline_ms = since_ms(t0);
  const double pipeline_cpu = cpu_ms() - c0;
  std::printf(
      "whole pipeline:   %8.0f ms audio in %7.1f ms = %6.1fx real time "
      "(CPU %.1fx over both threads; %zu words, %.1f min of audio, details JSON %zu KB)\n",
      audio_ms, pipeline_ms, audio_ms / pipeline_ms, audio_ms / pipeline_cpu, narrated_words,
      audio_ms / 60000.0, json_bytes / 1024);
  std::printf("end to end (%zu words incl. extraction): %.0f ms\n", doc.word_count(),
              pipeline_ms + extract_ms);
  // In the ratio printed below, 100% means the estimate matches the narrated length, and 110%
  // means it is a tenth too long.
  std::int64_t estimated = 0;
  for (const auto* c : chapters) estimated += estimated_audio_ms(*c);
  std::printf("estimated_audio_ms total %lld vs actual %.0f (%.0f%%)\n",
              static_cast<long long>(estimated), audio_ms, 100.0 * estimated / audio_ms);

  // 4. Word-onset error after pauses, against an independent energy check
  // (1 ms frames, RMS above 1 % of full scale).
  std::vector<double> raw, corrected;
  for (Voice v : {Voice::Amy, Voice::Dan, Voice::Liv, Voice::Scarlett, Voice::Will}) {
    // The sink receives audio in blocks. They are joined in order so that the sample positions in
    // the trace can be used as indexes into this vector.
    std::vector<std::int16_t> audio;
    detail::NarrationTrace trace;
    detail::narrate_to_sink(
        first, v, {},
        [&](std::vector<std::int16_t>&& b) { audio.insert(audio.end(), b.begin(), b.end()); },
        &trace);
    const std::span<const std::int16_t> s(audio);
    // Integer division rounds down, so a rate of 22,050 gives frames of 22 samples, slightly under
    // 1 ms.
    const std::size_t frame = static_cast<std::size_t>(rate / 1000);
    for (std::size_t i = 1; i < trace.start_sample.size(); ++i) {
      if (!trace.after_pause[i]) continue;
      // The search starts at the earlier of the two candidate positions, so neither is favoured,
      // and it stops at the next word's start, or at the end of the audio for the last word, so
      // that a later word is not taken for this one.
      const auto from =
          static_cast<std::size_t>(std::min(trace.event_sample[i], trace.start_sample[i]));
      const std::size_t to = i + 1 < trace.start_sample.size()
                                 ? static_cast<std::size_t>(trace.start_sample[i + 1])
                                 : s.size();
      // 327 is about 1% of 32,767, the largest 16-bit sample value.
      const std::size_t onset = detail::rms_onset(s, from, to, frame, 327.0);
      // No frame in the window was loud enough, so the word is left out of both lists and they
      // stay paired.
      if (onset >= to) continue;
      const auto ms = [rate](double samples) { return 1000.0 * samples / rate; };
      // Both positions become doubles before subtracting, since onset is unsigned and an event
      // ahead of it must give a negative difference. The absolute value then treats early and late
      // alike: 441 samples at 22,050 Hz is 20 ms either way.
      raw.push_back(
          std::abs(ms(static_cast<double>(trace.event_sample[i]) - static_cast<double>(onset))));
      corrected.push_back(
          std::abs(ms(static_cast<double>(trace.start_sample[i]) - static_cast<double>(onset))));
    }
  }
  std::printf(
      "word onset after pauses (%zu words, 5 voices): engine event p50 %.1f ms, p95 %.1f ms,"
      " max %.1f ms; corrected p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
      raw.size(), percentile(raw, 0.5), percentile(raw, 0.95), percentile(raw, 1.0),
      percentile(corrected, 0.5), percentile(corrected, 0.95), percentile(corrected, 1.0));

  fs::remove_all(dir);
  return 0;
}
