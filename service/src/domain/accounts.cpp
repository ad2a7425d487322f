/*
 * Deletes the user from the store first, because that call returns the item ids and upload keys
 * needed to remove the files.
 */
#include "domain/accounts.hpp"

#include "domain/library.hpp"

namespace sonvera::domain {

void delete_account(store::Store& store, storage::BlobStore& blobs, const std::string& user_id) {
  auto gone = store.delete_user(user_id);
  for (const auto& id : gone.item_ids) blobs.remove_item(id);
  for (const auto& key : gone.upload_keys) remove_upload_file(blobs, key);
}

}  // namespace sonvera::domain
