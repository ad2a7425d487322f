// Read-only access to a ZIP archive held in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace sonvera::convert::detail {

class ZipReader {
 public:
  // Throws ConvertError(Broken) when the bytes are not a readable archive.
  explicit ZipReader(std::string_view bytes);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The entry's contents; nullopt when absent. Entries larger than the limit
  // are refused (protects against archives that inflate without bound).
  std::optional<std::string> read(const std::string& name) const;

 private:
  ::zip* archive_ = nullptr;
};

}  // namespace sonvera::convert::detail
