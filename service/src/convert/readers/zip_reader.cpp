/*
 * Opens a ZIP archive over bytes in memory and hands out whole entries by name, within a size
 * budget. The constructor ties a libzip handle to the caller's buffer, read() holds an entry's
 * declared size against both limits before allocating for it, and the destructor closes the
 * handle. An absent entry is an ordinary result, while a refused or unreadable one throws
 * ConvertError.
 */
#include "convert/readers/zip_reader.hpp"

#include <zip.h>

#include "convert/convert.hpp"

namespace sonvera::convert::detail {

namespace {

std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

ZipReader::ZipReader(std::string_view bytes, ZipBudget budget) : budget_(budget) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so `bytes` must
  // outlive the reader.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (src == nullptr) {
    zip_error_fini(&error);
    throw ConvertError(ConvertError::Kind::Broken, "The archive could not be read");
  }
  archive_ = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (archive_ == nullptr) {
    // A failed open does not take over the source, so it is freed here; after a successful one the
    // archive owns it.
    zip_source_free(src);
    throw ConvertError(ConvertError::Kind::Broken, "The archive is damaged");
  }
}

ZipReader::~ZipReader() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<std::string> ZipReader::read(const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive_, name.c_str(), 0, &st) != 0) return std::nullopt;
  if ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > budget_.max_entry_bytes)
    throw ConvertError(ConvertError::Kind::Broken,
                       "The document is too large to convert: one of its parts is larger than " +
                           megabytes(budget_.max_entry_bytes));
  // Cannot wrap below zero: `inflated_` grows only after this check, so it stays within the total.
  if (st.size > budget_.max_total_bytes - inflated_)
    throw ConvertError(ConvertError::Kind::Broken,
                       "The document is too large to convert: its parts come to more than " +
                           megabytes(budget_.max_total_bytes));
  inflated_ += st.size;
  zip_file_t* f = zip_fopen(archive_, name.c_str(), 0);
  if (f == nullptr) throw ConvertError(ConvertError::Kind::Broken, "Cannot open " + name);
  std::string out(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = 0;
  while (got < static_cast<zip_int64_t>(out.size())) {
    const zip_int64_t n =
        zip_fread(f, out.data() + got, out.size() - static_cast<std::size_t>(got));
    if (n <= 0) break;
    got += n;
  }
  zip_fclose(f);
  if (got != static_cast<zip_int64_t>(out.size()))
    throw ConvertError(ConvertError::Kind::Broken, "Cannot read " + name);
  return out;
}

}  // namespace sonvera::convert::detail
