// Signed storage uploads: the address and policy for one file, and the form
// POST that brings the file with that policy.
#include <map>
#include <memory>
#include <optional>

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "http/validate.hpp"
#include "storage/upload_policy.hpp"
#include "storage/upload_receipt.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// Counts distinct field names other than "file". Once 16 are held, the next such part is refused,
// even one that repeats a name.
constexpr std::size_t kMaxFormFields = 16;
// Per field, 16384 bytes. With the field count it bounds the values held in memory to 16 times 16
// KiB, or 256 KiB.
constexpr std::size_t kMaxFieldBytes = 16 * 1024;

// Nothing is stored by this handler. The user, file name, lifetime and size limit go into the
// policy, and the client sends key, policy and signature back as form fields, which UploadForm
// passes to the receipt.
void upload_url(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  std::string name = upload_file_name(app.body(req));
  auto policy = storage::new_upload_policy(ctx.user.id, name, util::now_ms(),
                                           app.cfg.upload_url_ttl_ms, app.cfg.max_upload_bytes);
  auto signed_policy = storage::sign_policy(policy, app.signing_key);
  // Field order matters to the form; these names sort in the order wanted.
  send_json(res, {{"signed_upload_url", app.urls.public_url + "/storage/upload"},
                  {"fields",
                   {{"key", policy.key},
                    {"policy", signed_policy.policy},
                    {"signature", signed_policy.signature}}}});
}

// Maps each reason to a status and a body. NotStored leaves the switch and ends in the 500 below
// it; max_bytes matters only to the text for TooLarge.
ApiError refused(const storage::UploadRefused& r, std::int64_t max_bytes) {
  switch (r.why()) {
    case storage::UploadRefusal::Expired:
      return ApiError(403, "UPLOAD_EXPIRED", "This upload address has expired.");
    case storage::UploadRefusal::NotAllowed:
      return ApiError(403, "UPLOAD_REJECTED", "This upload is not allowed.");
    case storage::UploadRefusal::AlreadyUsed:
      return ApiError(409, "UPLOAD_REJECTED", "This upload address was used already.");
    case storage::UploadRefusal::TooLarge:
      return ApiError(413, "UPLOAD_TOO_LARGE", upload_too_large_reason(max_bytes));
    case storage::UploadRefusal::NotStored:
      break;
  }
  return ApiError(500, "SERVER_ERROR", "The file could not be stored.");
}

// One multipart upload as it streams in: the policy fields come first and
// reach the receipt before a byte of the file does.
class UploadForm {
 public:
  UploadForm(const App& app, storage::UploadClaims& claims)
      : receipt_(app.store, app.blobs, claims, app.signing_key) {}

  // Called once at the start of each part. Returning false makes the library stop reading the
  // form.
  bool on_part(const httplib::MultipartFormData& part) {
    current_ = part.name;
    if (part.name != "file") {
      if (fields_.size() >= kMaxFormFields)
        return fail(bad_request("The form has too many fields."));
      // Creates the entry, or empties it when a name comes twice, so the last value counts instead
      // of both being joined.
      fields_[part.name].clear();
      return true;
    }
    if (have_file_) return fail(bad_request("One file per upload."));
    have_file_ = true;
    return attempt([&] {
      // A field that has not arrived by now is looked up as an empty string and handed over as
      // such. Fields sent after the file are still collected but no longer reach the receipt.
      receipt_.open(fields_["policy"], fields_["signature"], fields_["key"], part.content_type,
                    util::now_ms());
    });
  }

  bool on_data(const char* data, std::size_t n) {
    // Data arrives in pieces of any size, and current_ says which part they belong to. A write
    // that does not throw still stops the reader when the receipt is no longer good.
    if (current_ == "file") return attempt([&] { receipt_.write(data, n); }) && receipt_.good();
    std::string& v = fields_[current_];
    // Tested before appending: with 16000 bytes held, a piece of 384 fits exactly and one of 385
    // is refused.
    if (v.size() + n > kMaxFieldBytes) return fail(bad_request("A form field is too long."));
    v.append(data, n);
    return true;
  }

  // After the reader is done: stores the file and records the upload.
  store::Upload finish(bool read_ok) {
    // Must come first: a refusal also stops the reader, so read_ok is false then and the client
    // would be told of a cut-off upload instead of the real reason.
    if (failure_) throw *failure_;
    if (!read_ok || !receipt_.good()) throw bad_request("The upload was cut off.");
    if (!have_file_) throw bad_request("The form has no file.");
    try {
      return receipt_.commit(util::now_ms());
    } catch (const storage::UploadRefused& r) {
      throw refused(r, receipt_.max_bytes());
    }
  }

 private:
  bool fail(ApiError e) {
    // Kept rather than thrown, because this runs inside the reader's callbacks; finish() throws it
    // once the reader has returned.
    failure_ = std::move(e);
    return false;
  }

  template <typename F>
  bool attempt(const F& step) {
    // Turns only UploadRefused into a kept failure. Other exceptions pass through to the server's
    // exception handler.
    try {
      step();
      return true;
    } catch (const storage::UploadRefused& r) {
      return fail(refused(r, receipt_.max_bytes()));
    }
  }

  storage::UploadReceipt receipt_;
  std::map<std::string, std::string> fields_;
  std::string current_;
  bool have_file_ = false;
  std::optional<ApiError> failure_;
};

void upload(const App& app, storage::UploadClaims& claims, const Req& req, Res& res,
            const httplib::ContentReader& reader) {
  // No authenticate call is made here; the policy and signature fields given to the receipt take
  // its place.
  if (!req.is_multipart_form_data()) throw bad_request("Expected a multipart form.");
  UploadForm form(app, claims);
  bool ok = reader([&](const httplib::MultipartFormData& part) { return form.on_part(part); },
                   [&](const char* data, std::size_t n) { return form.on_data(data, n); });
  store::Upload up = form.finish(ok);
  std::string location = app.urls.upload_location(up.key);
  res.set_header("Location", location);
  send_json(res, {{"location", location}, {"key", up.key}}, 201);
}

}  // namespace

void add_upload_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  svr.Post("/pdf/get-upload-url", [a](const Req& req, Res& res) { upload_url(*a, req, res); });
  // One claims object for all uploads. The handler's copy of the shared pointer keeps it alive
  // after this function returns.
  auto claims = std::make_shared<storage::UploadClaims>(app.store);
  svr.Post("/storage/upload",
           [a, claims](const Req& req, Res& res, const httplib::ContentReader& r) {
             upload(*a, *claims, req, res, r);
           });
}

}  // namespace sonvera::http
