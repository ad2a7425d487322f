#pragma once

#include <string>
#include <utility>
#include <vector>

#include "assets/table.hpp"

namespace sonvera::assets::testing {

std::string brotli_compress(const std::string& content, int quality = 11);

// An in-memory table built from (key, content) pairs, compressed the way
// the build tool does it. `raw` rows are stored as given (for damage).
class TestTable {
 public:
  TestTable(std::vector<std::pair<std::string, std::string>> files,
            std::vector<std::pair<std::string, std::string>> raw = {});
  const AssetTable& table() const { return table_; }

 private:
  std::vector<std::string> keys_;
  std::vector<AssetRow> rows_;
  std::string blob_;
  AssetTable table_;
};

}  // namespace sonvera::assets::testing
