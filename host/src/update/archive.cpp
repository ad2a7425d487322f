/*
 * Unpacks a ZIP archive held in memory with libzip. The work runs in two passes over the same
 * entry indexes: the first reads and checks the entry names, the second writes the contents. The
 * target folder is created between the passes, so a refused name leaves nothing on disk. Once the
 * folder exists, an error reported while writing removes it again, and the result then carries
 * only the error text.
 */
#include "update/archive.hpp"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace sonvera::update {
namespace fs = std::filesystem;
namespace {

// zip_discard closes the archive without writing changes back, which suits a read-only source, and
// it also releases the source that the archive owns.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The message belongs to the error object, so it is copied into a string before the caller runs
// zip_error_fini.
std::string zip_message(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  return text;
}

}  // namespace

// The empty test has to come first, because front() on an empty view is undefined.
std::optional<std::string> unsafe_entry_reason(std::string_view name) {
  if (name.empty()) return "it has an empty name";
  if (name.find('\0') != std::string_view::npos) return "it has a NUL character in its name";
  if (name.find('\\') != std::string_view::npos) return "it has a backslash in its name";
  if (name.find(':') != std::string_view::npos) return "it has a drive or stream colon in its name";
  if (name.front() == '/') return "it has an absolute path";
  std::size_t start = 0;
  // Compares whole components, so `a..b` passes while `a/..` is refused: the first round sees `a`
  // (0 to 1), the second sees `..` (2 to 4).
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "it climbs out of the folder with `..`";
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<fs::path> make_unique_folder(const fs::path& parent, const std::string& prefix,
                                           std::string& error) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable, NUL-terminated copy
  // of the pattern.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return fs::path(buffer.data());
}

ExtractResult extract_zip(std::string_view archive, const fs::path& parent) {
  ExtractResult result;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. The caller's bytes are read in place and must stay
  // valid until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (source == nullptr) {
    result.error = zip_message(&error);
    zip_error_fini(&error);
    return result;
  }
  // A successful open takes ownership of the source. After a failed open it is still ours, so only
  // that branch frees it.
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!zip) {
    zip_source_free(source);
    result.error = zip_message(&error);
    zip_error_fini(&error);
    return result;
  }
  zip_error_fini(&error);

  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (raw == nullptr) {
      result.error = zip_strerror(zip.get());
      return result;
    }
    std::string name = raw;
    if (auto reason = unsafe_entry_reason(name)) {
      result.error = "refusing entry `" + name + "`: " + *reason;
      return result;
    }
    names.push_back(std::move(name));
  }

  std::string mk_error;
  auto folder = make_unique_folder(parent, "sonvera-update-", mk_error);
  if (!folder) {
    result.error = "cannot create a folder in " + parent.string() + ": " + mk_error;
    return result;
  }
  Extraction extraction;
  extraction.folder = *folder;
  auto fail = [&](std::string message) {
    std::error_code ignored;
    fs::remove_all(extraction.folder, ignored);
    result.error = std::move(message);
    return result;
  };

  std::vector<char> chunk(64 * 1024);
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    fs::path target = extraction.folder / fs::path(name).relative_path();
    std::error_code ec;
    // back() is valid here because the first pass refused empty names.
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      if (ec) return fail(ec.message());
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.message());
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(
        zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!entry) return fail(zip_strerror(zip.get()));
    // Files only, never links: a link entry is written as a plain file.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + target.string());
    while (true) {
      zip_int64_t n = zip_fread(entry.get(), chunk.data(), chunk.size());
      if (n < 0) return fail(zip_file_strerror(entry.get()));
      if (n == 0) break;
      out.write(chunk.data(), n);
    }
    // Closing flushes buffered data, so the stream is tested afterwards to catch a late write
    // error such as a full disk.
    out.close();
    if (!out) return fail("cannot write " + target.string());
    if (name.find('/') == std::string::npos) extraction.top_files.push_back(target);
  }
  result.extraction = std::move(extraction);
  return result;
}

}  // namespace sonvera::update
