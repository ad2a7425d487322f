// The short documents of the demo library: our own words, nothing fetched.
#pragma once

#include <string>
#include <vector>

namespace sonvera::cli {

struct DemoSample {
  std::string title;
  std::string name;  // file name, also shown as the source
  std::string content_type;
  std::string text;
};

const std::vector<DemoSample>& demo_samples();

}  // namespace sonvera::cli
