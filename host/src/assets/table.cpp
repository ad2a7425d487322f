/*
 * Finds assets by binary search and decodes their Brotli streams straight from the blob.
 * compressed() and lookup() both go through find(), which relies on the rows being sorted by key
 * in byte order; lookup() then passes the stream to brotli_decompress. Each decode has its own
 * decoder state and output buffer.
 */
#include "assets/table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace sonvera::assets {

const AssetRow* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                             [](const AssetRow& row, std::string_view k) { return row.key < k; });
  // lower_bound gives the first key not below the wanted one, so a missing "/b.js" may land on
  // "/c.js".
  if (it == rows_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::span<const unsigned char>> AssetTable::compressed(std::string_view key) const {
  const AssetRow* row = find(key);
  if (!row) return std::nullopt;
  return std::span<const unsigned char>(blob_ + row->offset, row->length);
}

std::optional<Bytes> AssetTable::lookup(std::string_view key) const {
  const AssetRow* row = find(key);
  if (!row) return std::nullopt;
  // Sized once from the recorded content size, so a large file is not
  // copied through a chain of growing buffers.
  return brotli_decompress({blob_ + row->offset, row->length}, row->content_size);
}

std::optional<Bytes> brotli_decompress(std::span<const unsigned char> compressed,
                                       std::size_t size_hint) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  // The floor of 64 keeps the capacity above zero, since doubling zero would never grow the
  // buffer.
  Bytes out(std::max<std::size_t>({compressed.size(), size_hint, 64}));
  std::size_t avail_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    if (out.size() == out.capacity()) out.reserve(out.capacity() * 2);
    std::size_t avail_out = out.capacity() - out.size();
    // Worked out anew on each pass, because reserve() may have moved the buffer.
    std::uint8_t* next_out = out.data() + out.size();
    const std::size_t before = avail_out;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                               &avail_out, &next_out, nullptr);
    // Counts what this call wrote: 100 bytes free before and 30 after adds 70.
    out.resize_uninitialised(out.size() + (before - avail_out));
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0) return std::nullopt;  // bytes after the end of the stream
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace sonvera::assets
