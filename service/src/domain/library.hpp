// Library work that the HTTP handlers and the command line share: an item
// comes into being with its job, and leaves with every file it has on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "jobs/fetcher.hpp"
#include "storage/blob_store.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

namespace sonvera::domain {

struct NewItem {
  std::string user_id;
  std::string voice;
  std::string source_url;            // a web address, the upload's address, or "sample:<name>"
  std::string upload_key;            // set when the document is a stored upload
  std::optional<std::string> title;  // unset: extraction finds one
};

// Why a conversion was refused, as the one who asked is told.
class ConversionRefused : public std::runtime_error {
 public:
  enum class Why {
    UploadNotFound,
    UnsupportedKind,
    EmptyFile,        // the stored upload holds nothing
    ContentMismatch,  // its content is not of the kind its name gives it
    NotAWebAddress,
    AddressNotAllowed,   // it leads where the service does not fetch from
    AddressUnreachable,  // no such host, a refused connection, an error status
  };
  ConversionRefused(Why why, const std::string& reason) : std::runtime_error(reason), why_(why) {}
  Why why() const noexcept { return why_; }

 private:
  Why why_;
};

// What a user asked to convert, as a new item's source: one of their uploads
// (named by its address under `storage_prefix`) or a web page. What is known
// wrong already is refused here rather than failing later in the job,
// where only the processing queue would tell: a kind the service cannot
// read right now, an empty upload or one whose content is of another kind.
// Throws ConversionRefused.
NewItem conversion_request(store::Store& store, const storage::BlobStore& blobs,
                           const store::User& user, const std::string& url,
                           const std::string& storage_prefix);

// The quick first request to a web address asked for: throws
// ConversionRefused when the address leads where the service does not
// fetch from, its host does not resolve, it refuses the connection or
// answers with an error status. A slower answer is no refusal.
void check_web_address(jobs::Fetcher& fetcher, const std::string& url);

// Records a new item awaiting conversion, with fresh ids and media key; the
// caller hands it to the job runner (queued, or run at once by the demo seed).
store::Item create_item(store::Store& store, const NewItem& item, std::int64_t now_ms);

// Records a new item whose source the caller has at hand (a sample, a
// forwarded message or its attachment) and stores that source beside it.
// When storing fails, the item goes again: nothing is left half made.
store::Item create_item_with_source(store::Store& store, storage::BlobStore& blobs,
                                    const NewItem& item, std::string_view bytes,
                                    const storage::SourceMeta& meta, std::int64_t now_ms);

// A title the queue can show before extraction has found one.
std::string display_name(const store::Item& item);

// Removes a stored upload's file; keys that name no plain upload id are left alone.
void remove_upload_file(storage::BlobStore& blobs, const std::string& upload_key);

// Removes the files of an item already removed from the store: its outputs
// and the upload it was made from.
void remove_item_files(storage::BlobStore& blobs, const std::string& item_id,
                       const std::string& upload_key);

// Removes one of the user's items and its files; the item as it was, or
// nothing when the user has no such item.
std::optional<store::Item> delete_item(store::Store& store, storage::BlobStore& blobs,
                                       const std::string& user_id, const std::string& item_id);

}  // namespace sonvera::domain
