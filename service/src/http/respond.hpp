// Writing answers: JSON bodies, the protocol's error body, files.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace sonvera::http {

void send_json(httplib::Response& res, const nlohmann::json& body, int status = 200);
// {error_reason, error_type} with the given status.
void send_error(httplib::Response& res, int status, const std::string& type,
                const std::string& reason);
// Why an upload was refused for its size, naming the limit.
std::string upload_too_large_reason(std::int64_t max_bytes);
// Streams a file; the library applies Range requests to it.
void send_file(httplib::Response& res, const std::filesystem::path& path, const std::string& type,
               std::size_t size);

}  // namespace sonvera::http
