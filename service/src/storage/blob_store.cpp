/*
 * Keeps uploads, item outputs and a signing key as plain files under one root folder, which the
 * constructor creates and tests for writing. Paths for uploads, items and chapters are built from
 * ids that pass one character check first. Files written here go to a temporary name in the
 * target's folder and are then renamed, so a reader finds the old content or the new, and
 * leftovers can be recognised by their name.
 */
#include "storage/blob_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "util/crypto.hpp"

namespace fs = std::filesystem;

namespace sonvera::storage {

bool is_safe_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (char c : id) {
    // With neither dot nor slash allowed, an id such as ".." or "a/b" cannot lead out of its
    // folder. The missing dot also means no id can contain the ".tmp-" that remove_temporaries
    // looks for.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

namespace {
std::string checked(std::string_view id) {
  if (!is_safe_id(id)) throw std::invalid_argument("unsafe storage id");
  return std::string(id);
}
}  // namespace

BlobStore::BlobStore(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  for (const char* sub : {"", "uploads", "items"}) {
    fs::create_directories(root_ / sub, ec);
    if (ec) {
      throw std::runtime_error("cannot create " + (root_ / sub).string() + ": " + ec.message());
    }
  }
  // Replaces the mode on every start, also for a folder that already existed: the owner has full
  // access, others none. An error here does not stop the start.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace, ec);
  // Fail early on a read-only folder rather than at the first upload.
  fs::path probe = root_ / ".write-test";
  {
    // The inner scope closes the probe before it is removed.
    std::ofstream f(probe);
    if (!f) throw std::runtime_error("the data folder " + root_.string() + " is not writable");
  }
  fs::remove(probe, ec);
}

fs::path BlobStore::upload_path(std::string_view upload_id) const {
  return root_ / "uploads" / checked(upload_id);
}

fs::path BlobStore::item_dir(std::string_view item_id) const {
  return root_ / "items" / checked(item_id);
}

fs::path BlobStore::chapter_audio(std::string_view item_id, std::string_view chapter_id,
                                  bool full) const {
  // Chapter c1 gives c1.preview.mp3 and c1.full.mp3 side by side, so making one never touches the
  // other.
  return item_dir(item_id) / (checked(chapter_id) + (full ? ".full.mp3" : ".preview.mp3"));
}

fs::path BlobStore::chapter_details(std::string_view item_id, std::string_view chapter_id,
                                    bool full) const {
  return item_dir(item_id) / (checked(chapter_id) + (full ? ".full.json" : ".preview.json"));
}

void BlobStore::save_source(std::string_view item_id, std::string_view bytes,
                            const SourceMeta& meta) {
  fs::path dir = item_dir(item_id);
  fs::create_directories(dir);
  // The bytes go first and source.json last. load_source wants both, so a first save cut short
  // between them reads as no stored source.
  write_file_atomic(dir / "source", bytes);
  nlohmann::json j = {{"content_type", meta.content_type}, {"name", meta.name}};
  write_file_atomic(dir / "source.json", j.dump());
}

std::optional<std::pair<std::string, SourceMeta>> BlobStore::load_source(
    std::string_view item_id) const {
  fs::path dir = item_dir(item_id);
  std::error_code ec;
  if (!fs::exists(dir / "source.json", ec) || !fs::exists(dir / "source", ec)) return std::nullopt;
  // With exceptions turned off, damaged JSON gives a value that is no object; the source then
  // counts as not stored and fetch_source gets it anew.
  auto j = nlohmann::json::parse(read_file(dir / "source.json"), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  SourceMeta meta{j.value("content_type", std::string()), j.value("name", std::string())};
  return std::make_pair(read_file(dir / "source"), meta);
}

void BlobStore::remove_item(std::string_view item_id) {
  std::error_code ec;
  // A folder that does not exist is no error, so removing an item twice is fine; an id that fails
  // the check still throws.
  fs::remove_all(item_dir(item_id), ec);
}

void BlobStore::remove_temporaries(std::string_view item_id) {
  std::error_code ec;
  // A missing folder gives an empty loop. Temporaries of every writer are removed, so call this
  // only when nobody's work on the item is still wanted.
  for (const auto& entry : fs::directory_iterator(item_dir(item_id), ec)) {
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
      fs::remove(entry.path(), ec);
    }
  }
}

void BlobStore::remove_upload(std::string_view upload_id) {
  std::error_code ec;
  fs::remove(upload_path(upload_id), ec);
}

std::optional<std::string> BlobStore::stored_signing_key() const {
  const fs::path path = root_ / "upload-signing.key";
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string key = read_file(path);
  // A wrong length throws instead of returning nullopt, so a damaged key is never taken for one
  // not yet made.
  if (key.size() != 32)
    throw std::runtime_error("the upload signing key " + path.string() + " is damaged");
  return key;
}

std::string BlobStore::read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream ss;
  // For an empty file this sets the fail bit on ss, which does no harm: str() still returns an
  // empty string.
  ss << f.rdbuf();
  return std::move(ss).str();
}

fs::path BlobStore::temporary_beside(const fs::path& path) {
  // Unique per writer: instances sharing the folder, or two threads, may
  // write the same file at once; each renames only its own whole copy.
  fs::path tmp = path;
  // Staying in the same folder keeps both names on one file system, which rename needs to replace
  // the target in one step.
  tmp += ".tmp-" + util::random_hex(8);
  return tmp;
}

void BlobStore::write_file_atomic(const fs::path& path, std::string_view bytes) {
  const fs::path tmp = temporary_beside(path);
  // O_EXCL refuses a name that already exists, so two writers never share a temporary.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + tmp.string());
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    // write may take fewer bytes than offered: if it takes 4096 of 10000, the next round offers
    // the remaining 5904.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // On disk before the name points at it, so a crash leaves the old file or
  // the new one, never an empty one.
  ok = ::fsync(fd) == 0 && ok;
  // The call stands left of the &&, so the descriptor is closed even after a failed write, and the
  // earlier failure is kept.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    // The target has not been replaced at this point, so its old content, if any, stays.
    fs::remove(tmp, ec);
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace sonvera::storage
