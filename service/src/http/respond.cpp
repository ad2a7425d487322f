/*
 * Fills in httplib responses: send_error passes its body through send_json, while send_file only
 * registers a provider that the library calls later, piece by piece.
 */
#include "http/respond.hpp"

#include <fstream>
#include <memory>

namespace sonvera::http {

using nlohmann::json;

void send_json(httplib::Response& res, const json& body, int status) {
  res.status = status;
  // Document titles may carry broken UTF-8; never let that fail an answer.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void send_error(httplib::Response& res, int status, const std::string& type,
                const std::string& reason) {
  send_json(res, {{"error_reason", reason}, {"error_type", type}}, status);
}

void send_file(httplib::Response& res, const std::filesystem::path& path, const std::string& type,
               std::size_t size) {
  // Shared with the provider, which runs after this function has returned and must keep the stream
  // open until then.
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  res.set_content_provider(size, type,
                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buf[64 * 1024];
                             // A read that ran past the end leaves the stream failed, and seekg
                             // would then not move.
                             file->clear();
                             file->seekg(static_cast<std::streamoff>(offset));
                             std::size_t want = std::min(length, sizeof buf);
                             file->read(buf, static_cast<std::streamsize>(want));
                             std::streamsize got = file->gcount();
                             // Nothing could be read, because the file did not open or is shorter
                             // than size; false ends the transfer.
                             if (got <= 0) return false;
                             return sink.write(buf, static_cast<std::size_t>(got));
                           });
}

std::string upload_too_large_reason(std::int64_t max_bytes) {
  // Megabytes are rounded down: 26214400 gives "25 MB", while 1000 gives "1000 bytes".
  const std::string limit = max_bytes >= 1024 * 1024
                                ? std::to_string(max_bytes / (1024 * 1024)) + " MB"
                                : std::to_string(max_bytes) + " bytes";
  return "The file is larger than the " + limit + " upload limit. Please upload a smaller file.";
}

}  // namespace sonvera::http
