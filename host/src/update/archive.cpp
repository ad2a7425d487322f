/*
 * Unpacks a ZIP archive held in memory into a fresh folder, calling libzip through a table of
 * function pointers filled at run time. extract_zip opens the archive read-only, checks the names
 * with unsafe_entry_reason, creates the folder with make_unique_folder, then writes entry by
 * entry. Names are collected in a first pass and reused by index in the second, so the strings
 * that were checked are the ones turned into paths. After success the folder stays on disk for the
 * caller; a failure while writing removes it.
 */
#include "update/archive.hpp"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "update/shared_library.hpp"

namespace sonvera::update {
namespace fs = std::filesystem;
namespace {

// The functions of libzip the updater calls (see shared_library.hpp).
struct ZipApi {
  // decltype takes each signature from zip.h without a link-time reference to the library. A new
  // field also needs its own bind line in zip_api, or it stays null and calling it crashes.
  decltype(&zip_discard) discard = nullptr;
  decltype(&zip_error_fini) error_fini = nullptr;
  decltype(&zip_error_init) error_init = nullptr;
  decltype(&zip_error_strerror) error_strerror = nullptr;
  decltype(&zip_fclose) fclose = nullptr;
  decltype(&zip_file_strerror) file_strerror = nullptr;
  decltype(&zip_fopen_index) fopen_index = nullptr;
  decltype(&zip_fread) fread = nullptr;
  decltype(&zip_get_name) get_name = nullptr;
  decltype(&zip_get_num_entries) get_num_entries = nullptr;
  decltype(&zip_open_from_source) open_from_source = nullptr;
  decltype(&zip_source_buffer_create) source_buffer_create = nullptr;
  decltype(&zip_source_free) source_free = nullptr;
  decltype(&zip_strerror) strerror = nullptr;
};

// Loaded once; nothing when the library is missing.
const ZipApi* zip_api() {
  return load_once<ZipApi>("libzip.so.4", [](const SharedLibrary& library, ZipApi& api) {
    // The chain stops at the first symbol that cannot be bound and yields false, so a partly
    // filled table is not reported as success.
    return library.bind("zip_discard", api.discard) &&
           library.bind("zip_error_fini", api.error_fini) &&
           library.bind("zip_error_init", api.error_init) &&
           library.bind("zip_error_strerror", api.error_strerror) &&
           library.bind("zip_fclose", api.fclose) &&
           library.bind("zip_file_strerror", api.file_strerror) &&
           library.bind("zip_fopen_index", api.fopen_index) &&
           library.bind("zip_fread", api.fread) && library.bind("zip_get_name", api.get_name) &&
           library.bind("zip_get_num_entries", api.get_num_entries) &&
           library.bind("zip_open_from_source", api.open_from_source) &&
           library.bind("zip_source_buffer_create", api.source_buffer_create) &&
           library.bind("zip_source_free", api.source_free) &&
           library.bind("zip_strerror", api.strerror);
  });
}

}  // namespace

// The name is tested as text, before it becomes a path. The colon and backslash tests apply on
// each platform, so a legal Linux name such as `a:b` is refused too.
std::optional<std::string> unsafe_entry_reason(std::string_view name) {
  if (name.empty()) return "it has an empty name";
  if (name.find('\0') != std::string_view::npos) return "it has a NUL character in its name";
  if (name.find('\\') != std::string_view::npos) return "it has a backslash in its name";
  if (name.find(':') != std::string_view::npos) return "it has a drive or stream colon in its name";
  if (name.front() == '/') return "it has an absolute path";
  // Compares whole components, so `a..b` passes while `a/../b` is refused: start 0 gives `a`,
  // start 2 gives `..`. With `a/` the last round has start equal to the size, where substr still
  // legally returns an empty piece.
  std::size_t start = 0;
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
  // mkdtemp replaces the six trailing X characters in place, hence the writable, NUL-terminated
  // copy. The parent must already exist, and errno has to be read before another call can change
  // it.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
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
  const ZipApi* z = zip_api();
  if (!z) {
    result.error = "the ZIP library (libzip.so.4) could not be loaded";
    return result;
  }
  const auto discard = [z](zip_t* archive) { z->discard(archive); };
  const auto close_file = [z](zip_file_t* file) { z->fclose(file); };
  zip_error_t error;
  z->error_init(&error);
  // The 0 tells libzip not to free the data: the bytes stay the caller's and must outlive the zip
  // handle.
  zip_source_t* source = z->source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (source == nullptr) {
    result.error = z->error_strerror(&error);
    z->error_fini(&error);
    return result;
  }
  // A successful open hands the source over to the zip handle. Only when it fails is the source
  // still ours to free, as the branch below does.
  std::unique_ptr<zip_t, decltype(discard)> zip(z->open_from_source(source, ZIP_RDONLY, &error),
                                                discard);
  if (!zip) {
    z->source_free(source);
    result.error = z->error_strerror(&error);
    z->error_fini(&error);
    return result;
  }
  z->error_fini(&error);

  zip_int64_t count = z->get_num_entries(zip.get(), 0);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = z->get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (raw == nullptr) {
      result.error = z->strerror(zip.get());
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
  // From here on errors must leave through fail, which deletes the folder. result.extraction is
  // set only at the very end, so it is still empty in what fail returns.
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
    // The checked names have no leading slash. Joining an absolute path would replace the folder
    // instead of extending it.
    fs::path target = extraction.folder / fs::path(name).relative_path();
    std::error_code ec;
    // back() is valid because empty names were refused in the first pass. A trailing slash marks a
    // folder entry, which has no content to write.
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      if (ec) return fail(ec.message());
      continue;
    }
    // An archive may list `a/b.txt` without an entry for `a/`. Folders that already exist are no
    // error here.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(ec.message());
    std::unique_ptr<zip_file_t, decltype(close_file)> entry(
        z->fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0), close_file);
    if (!entry) return fail(z->strerror(zip.get()));
    // Files only, never links: a link entry is written as a plain file.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + target.string());
    while (true) {
      zip_int64_t n = z->fread(entry.get(), chunk.data(), chunk.size());
      if (n < 0) return fail(z->file_strerror(entry.get()));
      if (n == 0) break;
      out.write(chunk.data(), n);
    }
    // Write errors stick to the stream, and close flushes what is still buffered, so this one test
    // also catches a disk that filled up midway.
    out.close();
    if (!out) return fail("cannot write " + target.string());
    if (name.find('/') == std::string::npos) extraction.top_files.push_back(target);
  }
  result.extraction = std::move(extraction);
  return result;
}

}  // namespace sonvera::update
