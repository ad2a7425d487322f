// Signed storage uploads: the address and policy for one file, and the form
// POST that brings the file with that policy.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "convert/kinds.hpp"
#include "domain/validate.hpp"
#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "storage/upload_policy.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

namespace fs = std::filesystem;
using Req = httplib::Request;
using Res = httplib::Response;

constexpr std::size_t kMaxFormFields = 16;
constexpr std::size_t kMaxFieldBytes = 16 * 1024;

void upload_url(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  std::string name = domain::upload_file_name(app.body(req));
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

// Upload keys being written right now. A policy is single-use: the first
// request to claim its key writes the file, any other is refused before it
// writes a byte.
class UploadClaims {
 public:
  // False when the key is claimed or stored already.
  bool claim(const std::string& key, store::Store& store) {
    std::lock_guard lock(mutex_);
    if (claimed_.count(key) || store.find_upload(key)) return false;
    claimed_.insert(key);
    return true;
  }
  void release(const std::string& key) {
    std::lock_guard lock(mutex_);
    claimed_.erase(key);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> claimed_;
};

// One multipart upload as it streams in: the policy fields come first and are
// checked before a byte of the file is written.
class UploadReceiver {
 public:
  UploadReceiver(const App& app, UploadClaims& claims) : app_(app), claims_(claims) {}
  ~UploadReceiver() { discard(); }

  bool on_part(const httplib::MultipartFormData& part) {
    current_ = part.name;
    if (part.name != "file") {
      if (fields_.size() >= kMaxFormFields)
        return fail(bad_request("The form has too many fields."));
      fields_[part.name].clear();
      return true;
    }
    if (have_file_) return fail(bad_request("One file per upload."));
    if (!accept_policy()) return false;
    have_file_ = true;
    file_type_ = part.content_type;
    tmp_ = app_.blobs.upload_path(storage::upload_id_of_key(policy_.key));
    tmp_ += "." + util::random_hex(8) + ".part";
    out_.open(tmp_, std::ios::binary | std::ios::trunc);
    if (!out_) return fail(ApiError(500, "SERVER_ERROR", "The file could not be stored."));
    return true;
  }

  bool on_data(const char* data, std::size_t n) {
    if (current_ == "file") {
      size_ += static_cast<std::int64_t>(n);
      if (size_ > policy_.max_bytes) {
        return fail(ApiError(413, "UPLOAD_TOO_LARGE", upload_too_large_reason(policy_.max_bytes)));
      }
      out_.write(data, static_cast<std::streamsize>(n));
      return static_cast<bool>(out_);
    }
    std::string& v = fields_[current_];
    if (v.size() + n > kMaxFieldBytes) return fail(bad_request("A form field is too long."));
    v.append(data, n);
    return true;
  }

  // After the reader is done: stores the file and records the upload.
  store::Upload finish(bool read_ok) {
    if (failure_) throw *failure_;
    if (!read_ok || !out_) throw bad_request("The upload was cut off.");
    if (!have_file_) throw bad_request("The form has no file.");
    out_.close();
    if (!app_.store.find_user(policy_.user_id)) {
      throw ApiError(403, "UPLOAD_REJECTED", "This upload is not allowed.");
    }
    fs::path final_path = app_.blobs.upload_path(storage::upload_id_of_key(policy_.key));
    fs::rename(tmp_, final_path);
    tmp_.clear();
    store::Upload up;
    up.key = policy_.key;
    up.user_id = policy_.user_id;
    up.file_name = policy_.file_name;
    up.content_type = file_type_.empty() || file_type_ == "application/octet-stream"
                          ? convert::media_type_for_name(policy_.file_name)
                          : file_type_;
    up.size = size_;
    up.created_at_ms = util::now_ms();
    try {
      app_.store.add_upload(up);
    } catch (...) {
      std::error_code ec;
      fs::remove(final_path, ec);
      throw ApiError(409, "UPLOAD_REJECTED", "This upload address was used already.");
    }
    return up;
  }

 private:
  bool fail(ApiError e) {
    failure_ = std::move(e);
    return false;
  }

  bool accept_policy() {
    auto check = storage::verify_policy(fields_["policy"], fields_["signature"], fields_["key"],
                                        app_.signing_key, util::now_ms(), policy_);
    if (check == storage::PolicyCheck::Expired) {
      return fail(ApiError(403, "UPLOAD_EXPIRED", "This upload address has expired."));
    }
    if (check != storage::PolicyCheck::Ok) {
      return fail(ApiError(403, "UPLOAD_REJECTED", "This upload is not allowed."));
    }
    if (!claims_.claim(policy_.key, app_.store)) {
      return fail(ApiError(409, "UPLOAD_REJECTED", "This upload address was used already."));
    }
    claimed_ = true;
    return true;
  }

  // A failed or dropped upload gives its address back before its partial file
  // goes, so whoever sees the file gone may use the address again at once.
  void discard() {
    if (out_.is_open()) out_.close();
    if (claimed_) {
      claims_.release(policy_.key);
      claimed_ = false;
    }
    std::error_code ec;
    if (!tmp_.empty()) fs::remove(tmp_, ec);
  }

  const App& app_;
  UploadClaims& claims_;
  bool claimed_ = false;
  std::map<std::string, std::string> fields_;
  std::string current_;
  bool have_file_ = false;
  std::optional<ApiError> failure_;
  storage::UploadPolicy policy_;
  fs::path tmp_;
  std::ofstream out_;
  std::int64_t size_ = 0;
  std::string file_type_;
};

void upload(const App& app, UploadClaims& claims, const Req& req, Res& res,
            const httplib::ContentReader& reader) {
  if (!req.is_multipart_form_data()) throw bad_request("Expected a multipart form.");
  UploadReceiver receiver(app, claims);
  bool ok = reader([&](const httplib::MultipartFormData& part) { return receiver.on_part(part); },
                   [&](const char* data, std::size_t n) { return receiver.on_data(data, n); });
  store::Upload up = receiver.finish(ok);
  std::string location = app.urls.upload_location(up.key);
  res.set_header("Location", location);
  send_json(res, {{"location", location}, {"key", up.key}}, 201);
}

}  // namespace

void add_upload_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  svr.Post("/pdf/get-upload-url", [a](const Req& req, Res& res) { upload_url(*a, req, res); });
  auto claims = std::make_shared<UploadClaims>();
  svr.Post("/storage/upload",
           [a, claims](const Req& req, Res& res, const httplib::ContentReader& r) {
             upload(*a, *claims, req, res, r);
           });
}

}  // namespace sonvera::http
