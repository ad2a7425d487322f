// Used only while the convert library is absent from the tree: every
// conversion ends as an error with this reason.
#include "jobs/pipeline.hpp"

namespace sonvera::jobs {
namespace {

class MissingPipeline final : public Pipeline {
  [[noreturn]] static void unavailable() {
    throw convert::ConvertError(convert::ConvertError::Kind::Unsupported,
                                "conversion is not available in this build");
  }

 public:
  convert::Document extract(std::string_view, std::string_view, std::string_view,
                            const convert::ReadLimits&) override {
    unavailable();
  }
  convert::Narration narrate(const convert::Chapter&, std::string_view,
                             const convert::NarrateOptions&,
                             const std::filesystem::path&) override {
    unavailable();
  }
  nlohmann::json details(const convert::Chapter&, const convert::Narration&,
                         const convert::ChapterDetailsMeta&) override {
    unavailable();
  }
};

}  // namespace

std::unique_ptr<Pipeline> make_convert_pipeline() { return std::make_unique<MissingPipeline>(); }

}  // namespace sonvera::jobs
