#include "assets/table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace sonvera::assets {

std::optional<std::span<const unsigned char>> AssetTable::compressed(std::string_view key) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                             [](const AssetRow& row, std::string_view k) { return row.key < k; });
  if (it == rows_.end() || it->key != key) return std::nullopt;
  return std::span<const unsigned char>(blob_ + it->offset, it->length);
}

std::optional<Bytes> AssetTable::lookup(std::string_view key) const {
  auto stream = compressed(key);
  if (!stream) return std::nullopt;
  return brotli_decompress(*stream);
}

std::optional<Bytes> brotli_decompress(std::span<const unsigned char> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  Bytes out(std::max<std::size_t>(compressed.size(), 64));
  std::size_t avail_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    if (out.size() == out.capacity()) out.reserve(out.capacity() * 2);
    std::size_t avail_out = out.capacity() - out.size();
    std::uint8_t* next_out = out.data() + out.size();
    const std::size_t before = avail_out;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                               &avail_out, &next_out, nullptr);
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
