// Small archives built in memory for the readers of ZIP-based documents.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sonvera::convert::test_zip {

using Entries = std::vector<std::pair<std::string, std::string>>;

// libzip writes archives to files only, so the archive takes a detour
// through a temporary file that is gone again on return.
inline std::string make_zip(const Entries& entries) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("convert-test-" + std::to_string(::getpid()) + ".zip");
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, body] : entries) {
    zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
    EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
  }
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::filesystem::remove(path);
  return ss.str();
}

}  // namespace sonvera::convert::test_zip
