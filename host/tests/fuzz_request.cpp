// libFuzzer target: any URL against a small in-memory bundle must resolve
// without crashing, and always to a key of the table.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "assets/request.hpp"

namespace {

// Keeps the keys, the compressed bytes and the table together, so the storage the table is built
// from lives as long as the table.
struct Bundle {
  std::vector<std::string> keys;
  std::vector<sonvera::assets::AssetRow> rows;
  std::string blob;
  sonvera::assets::AssetTable table;

  Bundle() {
    // Listed in byte order of the key, since nothing here sorts the rows: "." (0x2E) comes before
    // "/" (0x2F), so /x.html precedes /x/index.html.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/a.js", "x"},        {"/assets/i-1.css", "b{}"},
        {"/bad.html", "\xFF"}, {"/index.html", "<!doctype html>"},
        {"/x.html", "<p>"},    {"/x/index.html", "<i>"}};
    for (const auto& [key, content] : files) {
      // size goes in as the buffer's capacity and comes back as the stream's length, so the row
      // and the append use size and not out.size().
      std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 64;
      std::string out(size, '\0');
      BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
      keys.push_back(key);
      rows.push_back({{}, blob.size(), size});
      blob.append(out.data(), size);
    }
    // Keys are attached once the vector of strings has stopped growing, because growth may move
    // the strings.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].key = keys[i];
    table = sonvera::assets::AssetTable(rows, reinterpret_cast<const unsigned char*>(blob.data()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and reused for the later ones.
  static const Bundle bundle;
  const std::string url =
      "sonvera://localhost/" + std::string(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  auto response = sonvera::assets::handle_asset_request(bundle.table, url, "sonvera://localhost",
                                                        [&](std::string_view) { ++lines; });
  // The bundle has an intact /index.html to fall back on, so a missing response is a failure too.
  // Aborting is how libFuzzer learns of it.
  if (!response || lines > 1 || response->content_type.empty() ||
      !bundle.table.lookup(response->served_key))
    std::abort();
  return 0;
}
