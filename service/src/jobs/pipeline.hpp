// A conversion job as named phases, each run after the one before and each
// storing its result before the next starts: the source document beside the
// item's outputs, the extraction in the store, every narration in the store
// and the data folder. The job runner only decides when a job runs.
//
// The conversion steps themselves sit behind an interface, so tests can run
// jobs without the speech engine and a build without it still serves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.hpp"
#include "jobs/fetcher.hpp"
#include "model/chapters.hpp"
#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::jobs {

class Pipeline {
 public:
  virtual ~Pipeline() = default;
  virtual convert::Document extract(std::string_view bytes, std::string_view content_type,
                                    std::string_view name, const convert::ReadLimits& limits) = 0;
  // `voice` is one of the five voice names.
  virtual convert::Narration narrate(const convert::Chapter& chapter, std::string_view voice,
                                     const convert::NarrateOptions& options,
                                     const std::filesystem::path& out_mp3) = 0;
  virtual nlohmann::json details(const convert::Chapter& chapter,
                                 const convert::Narration& narration,
                                 const convert::ChapterDetailsMeta& meta) = 0;
  // How many conversions run at once; steps that spread one conversion
  // over threads of their own (page recognition) keep within it.
  virtual void set_workers(int /*workers*/) {}
};

// The real pipeline (the convert library).
std::unique_ptr<Pipeline> make_convert_pipeline();

struct JobOptions {
  std::int64_t preview_limit_ms = convert::kPreviewLimitMs;
  int max_attempts = 3;  // runs of one job before a repeated interruption counts as failure
  // Narrating takes time in proportion to the words: one document may not
  // hold a worker for days.
  std::int64_t max_words = 1'000'000;
  // A worker holds its job under a lease of this length, renewed every third
  // of it; when its instance dies, another takes the job once it runs out.
  std::int64_t lease_ms = 60'000;
  // How often an idle worker looks for work that another instance queued
  // (work queued by its own instance wakes it at once).
  std::int64_t poll_ms = 1'000;
};

// The phases, in the order a job runs them.
enum class Phase {
  Source,   // fetch the web page or load the upload, kept beside the outputs
  Extract,  // text and chapters
  StoreExtraction,
  Previews,       // the first minute of every chapter; the item is listed after it
  FullNarration,  // every chapter whole
};

// "fetch source", "extract", … as the log names them.
std::string_view phase_name(Phase phase);

// What the phases work with and on.
struct JobContext {
  store::Store& store;
  storage::BlobStore& blobs;
  Pipeline& pipeline;
  Fetcher& fetcher;
  const JobOptions& options;
  // True once the service is stopping: a narration phase ends after the
  // chapter in hand, and the job is run again at the next start.
  std::function<bool()> stop_requested;
};

struct SourceDocument {
  std::string bytes;
  storage::SourceMeta meta;
};

struct Extraction {
  convert::Document document;
  // Depth first, pointing into `document`, with the ids the store keeps.
  std::vector<model::NumberedChapter> chapters;
  // When an earlier run of the job stored this same extraction: its stored
  // chapters (one for each above), whose finished narrations are kept.
  std::vector<const store::Chapter*> resumed;
};

// A run of the phases ends complete, stopped (to be run again), abandoned
// (the item was deleted meanwhile), or failed in one phase.
struct JobOutcome {
  enum class End { Complete, Stopped, Abandoned, Failed };
  End end = End::Complete;
  Phase phase = Phase::Source;  // the phase it ended in
  std::string reason;           // a failure as the item's owner is shown it
  std::string detail;           // a failure as the log has it
};

// Runs the phases of the item's job from the first; every phase before the
// one a stop or a failure ended has stored its result.
JobOutcome run_phases(const JobContext& ctx, const store::Item& item);

// The phases one by one. Each throws on failure; a throw of ItemGone means
// the item was deleted while its job ran, and its files are gone too.
struct ItemGone : std::exception {};
// A stored source is used again: a resumed job does not fetch it twice.
SourceDocument fetch_source(const JobContext& ctx, const store::Item& item);
// Throws convert::ConvertError for a document over the word cap.
convert::Document extract(const JobContext& ctx, const store::Item& item,
                          const SourceDocument& source);
Extraction store_extraction(const JobContext& ctx, const store::Item& item,
                            convert::Document document);
// A chapter shorter than the preview is complete at once: `complete` says
// which. False when a stop came first.
bool narrate_previews(const JobContext& ctx, const store::Item& item, const Extraction& extraction,
                      std::vector<bool>& complete);
// False when a stop came first.
bool narrate_in_full(const JobContext& ctx, const store::Item& item, const Extraction& extraction,
                     const std::vector<bool>& complete);

// One line in the service log per change of a job's state.
void log_job_state(const std::string& item_id, std::string_view state, std::string_view extra = {});

}  // namespace sonvera::jobs
