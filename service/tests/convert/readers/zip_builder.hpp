// Small archives built in memory for the readers of ZIP-based documents (the
// tests and the package fuzzer both build theirs here).
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sonvera::convert::test_zip {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Entries are stored as given when `compress` is off: quicker for the
// fuzzer, which reads many archives and needs no small ones.
inline std::string make_zip(const Entries& entries, bool compress = true) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (buffer == nullptr) throw std::runtime_error("cannot make an archive buffer");
  zip_source_keep(buffer);  // read back after the archive is closed
  zip_error_init(&error);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (z == nullptr) {
    zip_source_free(buffer);
    throw std::runtime_error("cannot start an archive");
  }
  for (const auto& [name, body] : entries) {
    zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
    const zip_int64_t at =
        src == nullptr ? -1 : zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (at < 0) {
      zip_source_free(src);
      continue;  // a name the format cannot hold (twice the same, say) is left out
    }
    if (!compress) zip_set_file_compression(z, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    zip_source_free(buffer);
    throw std::runtime_error("cannot write the archive");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return out;
}

}  // namespace sonvera::convert::test_zip
