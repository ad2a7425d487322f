// Serving the largest script of the embedded bundle: the whole request
// path against a bare Brotli decode of the same row and a memcpy of its
// decoded bytes. The goal is request handling within 1.10x of the decode.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets/request.hpp"
#include "assets/table.hpp"

namespace {

using sonvera::assets::AssetRow;
using sonvera::assets::embedded_table;

struct Subject {
  std::string key;
  std::span<const unsigned char> stream;
  std::size_t size = 0;
};

// Decodes each script row once to find the one with the most decoded bytes. The static keeps the
// choice, so later calls cost nothing. The strict ">" keeps the first of equal rows and passes
// over empty scripts, so with no usable script the size stays 0.
const Subject& subject() {
  static const Subject s = [] {
    Subject best;
    for (const AssetRow& row : embedded_table().rows()) {
      const std::string_view key = row.key;
      if (!(key.ends_with(".js") || key.ends_with(".mjs"))) continue;
      auto content = embedded_table().lookup(key);
      if (content && content->size() > best.size) {
        best.key = std::string(key);
        best.size = content->size();
        best.stream = *embedded_table().compressed(key);
      }
    }
    return best;
  }();
  return s;
}

void BM_RequestHandling(benchmark::State& state) {
  const std::string url = "sonvera://localhost" + subject().key;
  for (auto _ : state) {
    auto response =
        sonvera::assets::handle_asset_request(embedded_table(), url, "sonvera://localhost", {});
    benchmark::DoNotOptimize(response->body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject().size));
}

void BM_BareDecode(benchmark::State& state) {
  // One buffer of the full decoded size is shared by all iterations, so allocation stays out of
  // the baseline; the one-shot decoder cannot grow it.
  std::vector<std::uint8_t> out(subject().size);
  for (auto _ : state) {
    // An in/out argument: room on entry, bytes written on return. It has to be set again for each
    // call.
    std::size_t size = out.size();
    BrotliDecoderDecompress(subject().stream.size(), subject().stream.data(), &size, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject().size));
}

void BM_Memcpy(benchmark::State& state) {
  // Decoded before the loop, so that only the copy is timed.
  auto decoded = embedded_table().lookup(subject().key);
  std::vector<unsigned char> out(subject().size);
  for (auto _ : state) {
    std::memcpy(out.data(), decoded->data(), decoded->size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject().size));
}

BENCHMARK(BM_RequestHandling)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Prints the table as usual, then the ratios of the same run (medians when
// run with --benchmark_repetitions). CPU time is the figure to trust on a
// shared machine; wall time is shown beside it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0) continue;
      const bool median = run.aggregate_name == "median";
      if (!run.aggregate_name.empty() && !median) continue;
      // function_name leaves out suffixes such as the one MinTime adds to the full name, so
      // Finalize can look figures up by bare function name.
      Figures& f = figures_[run.run_name.function_name];
      if (f.from_median && !median) continue;
      // A plain run holds the total over its iterations: 2.0 s over 1000 iterations gives 0.002 s.
      // Iteration counts differ between benchmarks, so totals could not be compared.
      const double n = run.run_type == Run::RT_Aggregate ? 1.0 : double(run.iterations);
      f = {run.cpu_accumulated_time / n, run.real_accumulated_time / n, median};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("row %s: %zu bytes decoded from %zu\n", subject().key.c_str(), subject().size,
                subject().stream.size());
    // A benchmark left out by a filter gets zero figures from operator[]. Without the decode no
    // ratio is printed; without one of the others its ratio shows as 0.000.
    const Figures request = figures_["BM_RequestHandling"];
    const Figures decode = figures_["BM_BareDecode"];
    const Figures copy = figures_["BM_Memcpy"];
    if (decode.cpu > 0) {
      std::printf("request handling / bare decode: %.3f CPU, %.3f wall (goal <= 1.10)\n",
                  request.cpu / decode.cpu, request.wall / decode.wall);
      std::printf("memcpy / bare decode: %.3f CPU, %.3f wall\n", copy.cpu / decode.cpu,
                  copy.wall / decode.wall);
    }
  }

 private:
  struct Figures {
    double cpu = 0, wall = 0;
    bool from_median = false;
  };
  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Also makes the first call to subject(), so its search through the bundle happens before any
  // timing starts.
  if (subject().size == 0) {
    std::fprintf(stderr, "host_bench: the embedded bundle holds no script\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
