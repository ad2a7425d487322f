/*
 * Takes one signed upload from policy check to stored file and recorded row. open() verifies the
 * policy, claims its key and opens a temporary file; write() appends chunks while counting bytes;
 * commit() renames the file into place and records it. They must run in that order, since write()
 * and commit() rely on the policy_ and tmp_ that open() fills. The destructor runs discard() on
 * success too, which is when the claim of a committed upload is released.
 */
#include "storage/upload_receipt.hpp"

#include "convert/kinds.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::storage {

namespace fs = std::filesystem;

namespace {

const char* describe(UploadRefusal why) {
  switch (why) {
    case UploadRefusal::Expired:
      return "the upload policy has expired";
    case UploadRefusal::NotAllowed:
      return "the upload is not allowed";
    case UploadRefusal::AlreadyUsed:
      return "the upload address was used already";
    case UploadRefusal::TooLarge:
      return "the upload is larger than its policy allows";
    case UploadRefusal::NotStored:
      return "the uploaded file could not be stored";
  }
  // Reached only by a value outside the enumerators, since each listed case returns.
  return "the upload was refused";
}

}  // namespace

UploadRefused::UploadRefused(UploadRefusal why) : std::runtime_error(describe(why)), why_(why) {}

bool UploadClaims::claim(const std::string& key) {
  return store_.claim_upload_key(key, util::now_ms());
}

void UploadClaims::release(const std::string& key) { store_.release_upload_key(key); }

std::string shared_signing_key(store::Store& store, const BlobStore& blobs) {
  const std::string offered = blobs.stored_signing_key().value_or(util::generate_hmac_key());
  // Kept as hex: the key's bytes are any bytes, a setting is text.
  const std::string hex = store.shared_setting("upload-signing-key", util::to_hex(offered));
  std::string key;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    key.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  // Encoding the bytes again catches pairs that stoi reads loosely: "+f" parses as 15 but does not
  // encode back to "+f".
  if (hex.size() != 64 || key.size() != 32 || util::to_hex(key) != hex) {
    throw std::runtime_error("the shared upload-signing key is damaged");
  }
  return key;
}

// All four arguments are kept as references, the key string included, so they must outlive the
// receipt.
UploadReceipt::UploadReceipt(store::Store& store, BlobStore& blobs, UploadClaims& claims,
                             const std::string& signing_key)
    : store_(store), blobs_(blobs), claims_(claims), signing_key_(signing_key) {}

UploadReceipt::~UploadReceipt() { discard(); }

void UploadReceipt::open(const std::string& policy, const std::string& signature,
                         const std::string& key, std::string content_type, std::int64_t now_ms) {
  const auto check = verify_policy(policy, signature, key, signing_key_, now_ms, policy_);
  if (check == PolicyCheck::Expired) throw UploadRefused(UploadRefusal::Expired);
  if (check != PolicyCheck::Ok) throw UploadRefused(UploadRefusal::NotAllowed);
  if (!claims_.claim(policy_.key)) throw UploadRefused(UploadRefusal::AlreadyUsed);
  // Set as soon as the claim succeeds, so a failure in the steps below still releases the key
  // through discard().
  claimed_ = true;
  content_type_ = std::move(content_type);
  tmp_ = blobs_.upload_path(upload_id_of_key(policy_.key));
  tmp_ += "." + util::random_hex(8) + ".part";
  out_.open(tmp_, std::ios::binary | std::ios::trunc);
  if (!out_) throw UploadRefused(UploadRefusal::NotStored);
}

// The total is checked before the chunk is written: with max_bytes 10, chunks of 6 and 5 bytes
// make 11, and the second is refused unwritten. Exactly 10 passes.
void UploadReceipt::write(const char* data, std::size_t size) {
  size_ += static_cast<std::int64_t>(size);
  if (size_ > policy_.max_bytes) throw UploadRefused(UploadRefusal::TooLarge);
  out_.write(data, static_cast<std::streamsize>(size));
}

store::Upload UploadReceipt::commit(std::int64_t now_ms) {
  out_.close();
  if (!store_.find_user(policy_.user_id)) throw UploadRefused(UploadRefusal::NotAllowed);
  const fs::path final_path = blobs_.upload_path(upload_id_of_key(policy_.key));
  fs::rename(tmp_, final_path);
  // The file now has its final name; an empty tmp_ tells discard() there is no partial file to
  // remove.
  tmp_.clear();
  store::Upload up;
  up.key = policy_.key;
  up.user_id = policy_.user_id;
  up.file_name = policy_.file_name;
  up.content_type = content_type_.empty() || content_type_ == "application/octet-stream"
                        ? convert::media_type_for_name(policy_.file_name)
                        : content_type_;
  up.size = size_;
  up.created_at_ms = now_ms;
  try {
    store_.add_upload(up);
  } catch (...) {
    std::error_code ec;
    fs::remove(final_path, ec);
    throw UploadRefused(UploadRefusal::AlreadyUsed);
  }
  return up;
}

void UploadReceipt::discard() {
  if (out_.is_open()) out_.close();
  if (claimed_) {
    claims_.release(policy_.key);
    claimed_ = false;
  }
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!tmp_.empty()) fs::remove(tmp_, ec);
}

}  // namespace sonvera::storage
