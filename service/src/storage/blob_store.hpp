// Files kept in the data folder: uploaded documents, each item's source and
// its narration outputs. Names are built only from ids we generated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sonvera::storage {

struct SourceMeta {
  std::string content_type;
  std::string name;  // file name or address, used to guess the format
};

class BlobStore {
 public:
  // Creates the folders; throws std::runtime_error when the folder is not writable.
  explicit BlobStore(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // Only [A-Za-z0-9_-] ids are accepted; anything else throws.
  std::filesystem::path upload_path(std::string_view upload_id) const;
  std::filesystem::path item_dir(std::string_view item_id) const;
  std::filesystem::path chapter_audio(std::string_view item_id, std::string_view chapter_id,
                                      bool full) const;
  std::filesystem::path chapter_details(std::string_view item_id, std::string_view chapter_id,
                                        bool full) const;

  void save_source(std::string_view item_id, std::string_view bytes, const SourceMeta& meta);
  // Source bytes and what we know of them, when stored.
  std::optional<std::pair<std::string, SourceMeta>> load_source(std::string_view item_id) const;

  void remove_item(std::string_view item_id);
  // Removes what writers left under temporary names in the item's folder (a
  // writer killed mid-write leaves its temporary behind).
  void remove_temporaries(std::string_view item_id);
  void remove_upload(std::string_view upload_id);

  // The upload-policy signing key an older installation kept in the data
  // folder, if any (the key now lives in the store, shared by instances).
  std::optional<std::string> stored_signing_key() const;

  static std::string read_file(const std::filesystem::path& path);
  // Writes to a temporary name and renames, so readers never see half a file
  // and concurrent writers of one file (any instance) never mix their bytes.
  static void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
  // A name in the same folder, unique to this writer: written there and
  // renamed over `path`, a file appears whole.
  static std::filesystem::path temporary_beside(const std::filesystem::path& path);

 private:
  std::filesystem::path root_;
};

bool is_safe_id(std::string_view id);

}  // namespace sonvera::storage
