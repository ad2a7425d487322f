// Account work that the HTTP handlers and the command line share.
#pragma once

#include <string>

#include "storage/blob_store.hpp"
#include "store/store.hpp"

namespace sonvera::domain {

// Removes the account and everything it owns, files on disk included.
void delete_account(store::Store& store, storage::BlobStore& blobs, const std::string& user_id);

}  // namespace sonvera::domain
