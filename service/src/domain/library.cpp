/*
 * Takes an item from request to removal, keeping its store record and its files in step.
 * conversion_request turns an address into a NewItem or refuses it, and create_item records that.
 * create_item_with_source also writes the source file and undoes the record on failure. Removal
 * runs the other way, record first and then files, through delete_item.
 */
#include "domain/library.hpp"

#include "convert/kinds.hpp"
#include "jobs/fetcher.hpp"
#include "storage/upload_policy.hpp"
#include "util/crypto.hpp"

namespace sonvera::domain {

NewItem conversion_request(store::Store& store, const storage::BlobStore& blobs,
                           const store::User& user, const std::string& url,
                           const std::string& storage_prefix) {
  NewItem item{user.id, user.voice, url, {}, {}};
  // The prefix alone decides the branch: an address under it is treated as an upload and the rest
  // of it is the lookup key.
  if (url.rfind(storage_prefix, 0) == 0) {
    auto upload = store.find_upload(url.substr(storage_prefix.size()));
    // An upload of another user gets the same answer as a missing one, so the reply does not
    // reveal that it exists.
    if (!upload || upload->user_id != user.id)
      throw ConversionRefused(ConversionRefused::Why::UploadNotFound,
                              "The uploaded file was not found.");
    // The declared type and file name are judged before the stored file is looked at.
    if (auto reason = convert::refusal_reason(upload->content_type, upload->file_name))
      throw ConversionRefused(ConversionRefused::Why::UnsupportedKind, *reason);
    const auto file = blobs.upload_path(storage::upload_id_of_key(upload->key));
    if (auto refusal = convert::content_refusal(upload->content_type, upload->file_name, file)) {
      throw ConversionRefused(refusal->why == convert::ContentRefusal::Why::Empty
                                  ? ConversionRefused::Why::EmptyFile
                                  : ConversionRefused::Why::ContentMismatch,
                              refusal->reason);
    }
    item.upload_key = upload->key;
  } else if (!jobs::is_web_address(url)) {
    throw ConversionRefused(ConversionRefused::Why::NotAWebAddress,
                            "Please enter a web address starting with http or https.");
  }
  return item;
}

void check_web_address(jobs::Fetcher& fetcher, const std::string& url) {
  try {
    fetcher.check(url);
  } catch (const jobs::FetchError& e) {
    switch (e.why()) {
      case jobs::FetchError::Why::NotAllowed:
        throw ConversionRefused(ConversionRefused::Why::AddressNotAllowed, e.what());
      case jobs::FetchError::Why::Unreachable:
        throw ConversionRefused(ConversionRefused::Why::AddressUnreachable, e.what());
      // An inconclusive first request returns normally, so the caller goes on as if the check had
      // passed.
      case jobs::FetchError::Why::Failed:
        break;  // the job will try, and tell
    }
  }
}

store::Item create_item(store::Store& store, const NewItem& item, std::int64_t now_ms) {
  store::Item it;
  it.id = util::random_hex(12);
  it.user_id = item.user_id;
  it.status = store::status::kInitializing;
  it.created_at_ms = now_ms;
  it.updated_at_ms = now_ms;
  it.title = item.title;
  it.source_url = item.source_url;
  it.upload_key = item.upload_key;
  it.voice = item.voice;
  it.media_key = util::random_hex(16);
  store.create_item(it);
  return it;
}

store::Item create_item_with_source(store::Store& store, storage::BlobStore& blobs,
                                    const NewItem& item, std::string_view bytes,
                                    const storage::SourceMeta& meta, std::int64_t now_ms) {
  // The record comes first because its fresh id names the place where the source is stored.
  store::Item created = create_item(store, item, now_ms);
  try {
    blobs.save_source(created.id, bytes, meta);
  } catch (...) {
    // Goes through delete_item so that a partly written source is removed along with the record;
    // the bare throw then passes the storage error on to the caller.
    delete_item(store, blobs, created.user_id, created.id);
    throw;
  }
  return created;
}

std::string display_name(const store::Item& item) {
  if (item.title) return *item.title;
  const std::string& src = item.source_url;
  auto slash = src.find_last_of('/');
  // An upload shows the last part of its address, so one ending in "/report.pdf" gives
  // "report.pdf". A web page keeps its whole address.
  if (!item.upload_key.empty() && slash != std::string::npos) return src.substr(slash + 1);
  return src;
}

void remove_upload_file(storage::BlobStore& blobs, const std::string& upload_key) {
  // Items not made from an upload have an empty key and nothing to remove here.
  if (upload_key.empty()) return;
  // The key came from the store, but it still becomes a path: only a plain id
  // may name a folder to remove.
  std::string id = storage::upload_id_of_key(upload_key);
  if (storage::is_safe_id(id)) blobs.remove_upload(id);
}

void remove_item_files(storage::BlobStore& blobs, const std::string& item_id,
                       const std::string& upload_key) {
  blobs.remove_item(item_id);
  remove_upload_file(blobs, upload_key);
}

std::optional<store::Item> delete_item(store::Store& store, storage::BlobStore& blobs,
                                       const std::string& user_id, const std::string& item_id) {
  // The returned record supplies the upload key, which can no longer be looked up once the row is
  // gone. When the store finds no such item for this user, no file is touched.
  auto item = store.delete_item(user_id, item_id);
  if (item) remove_item_files(blobs, item->id, item->upload_key);
  return item;
}

}  // namespace sonvera::domain
