/*
 * Builds the in-memory table that asset tests run against. Content is compressed, joined with the
 * raw rows, sorted by key and laid end to end in one blob, where each row records its offset and
 * length.
 */
#include "test_table.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace sonvera::assets::testing {

std::string brotli_compress(const std::string& content, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 64;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("compression failed");
  // The encoder has set size to the real length; left-over padding would make the stream count as
  // damaged.
  out.resize(size);
  return out;
}

TestTable::TestTable(std::vector<std::pair<std::string, std::string>> files,
                     std::vector<std::pair<std::string, std::string>> raw) {
  for (auto& [key, content] : files) content = brotli_compress(content);
  // Raw rows join after the compression loop, so their bytes stay as given.
  files.insert(files.end(), raw.begin(), raw.end());
  std::sort(files.begin(), files.end());
  keys_.reserve(files.size());
  for (const auto& [key, stream] : files) {
    keys_.push_back(key);
    rows_.push_back({{}, blob_.size(), stream.size()});
    blob_ += stream;
  }
  // Keys and the blob's address are taken only now, when neither container will grow and move its
  // contents.
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i].key = keys_[i];
  table_ = AssetTable(rows_, reinterpret_cast<const unsigned char*>(blob_.data()));
}

}  // namespace sonvera::assets::testing
