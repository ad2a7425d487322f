// The conversion steps the job runner needs, behind an interface so tests can
// run jobs without the speech engine and a build without it still serves.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "convert/convert.hpp"

namespace sonvera::jobs {

class Pipeline {
 public:
  virtual ~Pipeline() = default;
  virtual convert::Document extract(std::string_view bytes, std::string_view content_type,
                                    std::string_view name) = 0;
  // `voice` is one of the five voice names.
  virtual convert::Narration narrate(const convert::Chapter& chapter, std::string_view voice,
                                     const convert::NarrateOptions& options,
                                     const std::filesystem::path& out_mp3) = 0;
  virtual nlohmann::json details(const convert::Chapter& chapter,
                                 const convert::Narration& narration,
                                 const convert::ChapterDetailsMeta& meta) = 0;
};

// The real pipeline (the convert library).
std::unique_ptr<Pipeline> make_convert_pipeline();

}  // namespace sonvera::jobs
