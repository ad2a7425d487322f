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
};

// Read-only view over a blob of Brotli streams and its rows sorted by key
// (byte order). Lookups decompress afresh every time; nothing is cached.
class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(std::span<const AssetRow> rows, const unsigned char* blob) : rows_(rows), blob_(blob) {}

  // The compressed stream of a key, or nothing when the key is absent.
  std::optional<std::span<const unsigned char>> compressed(std::string_view key) const;
  // The decompressed content of a key; a damaged stream counts as absent.
  std::optional<Bytes> lookup(std::string_view key) const;

  std::span<const AssetRow> rows() const { return rows_; }

 private:
  std::span<const AssetRow> rows_;
  const unsigned char* blob_ = nullptr;
};

// Decodes one complete Brotli stream. The buffer starts at the compressed
// length and grows; trailing garbage or a truncated stream yields nothing.
std::optional<Bytes> brotli_decompress(std::span<const unsigned char> compressed);

// The table compiled into this executable (generated at build time).
const AssetTable& embedded_table();

}  // namespace sonvera::assets
