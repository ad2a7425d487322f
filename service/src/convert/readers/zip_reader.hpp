// Read-only access to a ZIP archive held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace sonvera::convert::detail {

// What one archive may cost once inflated: a small archive can expand
// without bound, by one huge entry or by many large ones.
struct ZipBudget {
  std::uint64_t max_entry_bytes = 64u << 20;
  std::uint64_t max_total_bytes = 256u << 20;
};

class ZipReader {
 public:
  // Throws ConvertError(Broken) when the bytes are not a readable archive.
  explicit ZipReader(std::string_view bytes, ZipBudget budget = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The entry's contents; nullopt when absent. Every read counts against
  // the budget, a second read of the same entry too; a read past it throws
  // ConvertError with a reason for the document's owner.
  std::optional<std::string> read(const std::string& name);

 private:
  ::zip* archive_ = nullptr;
  ZipBudget budget_;
  std::uint64_t inflated_ = 0;
};

}  // namespace sonvera::convert::detail
