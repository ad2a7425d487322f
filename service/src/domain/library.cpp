/*
 * Creates item records and deletes items along with their files. Deletion asks the store first:
 * the item it returns supplies the id and upload key for the file removal, and when it returns
 * nothing no file is touched.
 */
#include "domain/library.hpp"

#include "storage/upload_policy.hpp"
#include "util/crypto.hpp"

namespace sonvera::domain {

store::Item create_item(store::Store& store, const NewItem& item, std::int64_t now_ms) {
  store::Item it;
  it.id = util::random_hex(12);
  it.user_id = item.user_id;
  it.status = store::status::kInitializing;
  // Both stamps take the same now_ms, so a new item starts with equal creation and update times.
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

void remove_upload_file(storage::BlobStore& blobs, const std::string& upload_key) {
  // An item that was not made from an upload has an empty key and nothing to remove.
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
  auto item = store.delete_item(user_id, item_id);
  if (item) remove_item_files(blobs, item->id, item->upload_key);
  return item;
}

}  // namespace sonvera::domain
