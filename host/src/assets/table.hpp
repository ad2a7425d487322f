#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "bytes.hpp"

namespace sonvera::assets {

// One file of the bundle: its key ("/assets/x.js") and where its Brotli
// stream sits in the blob.
struct AssetRow {
  std::string_view key;
  std::uint64_t offset;
  std::uint64_t length;
  std::uint64_t content_size = 0;  // size hint for the output buffer; 0: unknown
};

// Read-only view over a blob of Brotli streams and its rows sorted by key
// (byte order). Lookups decompress afresh every time; nothing is cached.
class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(std::span<const AssetRow> rows, const unsigned char* blob)
      : rows_(rows), blob_(blob) {}

  // The row of a key, or nothing when the key is absent.
  const AssetRow* find(std::string_view key) const;
  // The compressed stream of a key, or nothing when the key is absent.
  std::optional<std::span<const unsigned char>> compressed(std::string_view key) const;
  // The decompressed content of a key; a damaged stream counts as absent.
  std::optional<Bytes> lookup(std::string_view key) const;

  std::span<const AssetRow> rows() const { return rows_; }

 private:
  std::span<const AssetRow> rows_;
  const unsigned char* blob_ = nullptr;
};

// Decodes one complete Brotli stream into a new buffer that starts at
// `size_hint` (the compressed length when larger or unknown) and grows as
// needed; trailing garbage or a truncated stream yields nothing.
std::optional<Bytes> brotli_decompress(std::span<const unsigned char> compressed,
                                       std::size_t size_hint = 0);

// The table compiled into this executable (generated at build time).
const AssetTable& embedded_table();

}  // namespace sonvera::assets
