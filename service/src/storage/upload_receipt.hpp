// Receiving the file of a signed upload: the policy is checked before a byte
// is written, each policy brings one file, and the file is stored whole under
// its upload id and recorded, or leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "storage/blob_store.hpp"
#include "storage/upload_policy.hpp"
#include "store/store.hpp"

namespace sonvera::storage {

enum class UploadRefusal {
  Expired,      // the policy's time is up
  NotAllowed,   // a policy that does not verify, or whose account is gone
  AlreadyUsed,  // its file is being written or stored already
  TooLarge,     // more bytes than the policy allows
  NotStored,    // the data folder would not take the file
};

class UploadRefused : public std::runtime_error {
 public:
  explicit UploadRefused(UploadRefusal why);
  UploadRefusal why() const noexcept { return why_; }

 private:
  UploadRefusal why_;
};

// Upload keys being written right now, by any instance sharing the store. A
// policy is single-use: the first request to claim its key writes the file,
// any other is refused before it writes a byte.
class UploadClaims {
 public:
  explicit UploadClaims(store::Store& store) : store_(store) {}
  // False when the key is claimed or stored already.
  bool claim(const std::string& key);
  void release(const std::string& key);

 private:
  store::Store& store_;
};

// The upload-policy signing key every instance shares, from the store; the
// first instance to ask offers the key an older installation kept in its
// data folder, so the addresses it handed out stay valid.
std::string shared_signing_key(store::Store& store, const BlobStore& blobs);

class UploadReceipt {
 public:
  UploadReceipt(store::Store& store, BlobStore& blobs, UploadClaims& claims,
                const std::string& signing_key);
  // A receipt never committed gives its address back, then removes its
  // partial file, so whoever sees the file gone may use the address again.
  ~UploadReceipt();
  UploadReceipt(const UploadReceipt&) = delete;
  UploadReceipt& operator=(const UploadReceipt&) = delete;

  // The form's policy fields, and the type its file part names (may be
  // empty). Throws UploadRefused.
  void open(const std::string& policy, const std::string& signature, const std::string& key,
            std::string content_type, std::int64_t now_ms);
  // Throws UploadRefused(TooLarge) past the policy's size.
  void write(const char* data, std::size_t size);
  // Every byte so far is written.
  bool good() const { return static_cast<bool>(out_); }
  // Stores the file and records the upload; a file sent without a type of
  // its own is typed by its name. Throws UploadRefused.
  store::Upload commit(std::int64_t now_ms);

  std::int64_t max_bytes() const { return policy_.max_bytes; }

 private:
  void discard();

  store::Store& store_;
  BlobStore& blobs_;
  UploadClaims& claims_;
  const std::string& signing_key_;
  UploadPolicy policy_;
  bool claimed_ = false;
  std::string content_type_;
  std::filesystem::path tmp_;
  std::ofstream out_;
  std::int64_t size_ = 0;
};

}  // namespace sonvera::storage
