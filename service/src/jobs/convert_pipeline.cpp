/*
 * Connects the job code to the convert library by forwarding each pipeline step to the matching
 * library function. The class holds no state of its own, so what one step produces reaches the
 * next only through the caller's arguments.
 */
#include "jobs/pipeline.hpp"

namespace sonvera::jobs {
namespace {

class ConvertPipeline final : public Pipeline {
 public:
  convert::Document extract(std::string_view bytes, std::string_view content_type,
                            std::string_view name, const convert::ReadLimits& limits) override {
    return convert::extract_document(bytes, content_type, name, limits);
  }
  convert::Narration narrate(const convert::Chapter& chapter, std::string_view voice,
                             const convert::NarrateOptions& options,
                             const std::filesystem::path& out_mp3) override {
    // A voice name the library does not know falls back to the default voice, so it does not fail
    // the chapter.
    auto v = convert::voice_from_name(voice).value_or(convert::kDefaultVoice);
    return convert::narrate_chapter(chapter, v, options, out_mp3);
  }
  nlohmann::json details(const convert::Chapter& chapter, const convert::Narration& narration,
                         const convert::ChapterDetailsMeta& meta) override {
    return convert::chapter_details_json(chapter, narration, meta);
  }
  void set_workers(int workers) override { convert::set_page_recognition_threads(workers); }
};

}  // namespace

std::unique_ptr<Pipeline> make_convert_pipeline() { return std::make_unique<ConvertPipeline>(); }

}  // namespace sonvera::jobs
