#pragma once

#include <optional>
#include <string>

namespace sonvera::cli {

// Reads a password from standard input: one line from a pipe, or typed
// without echo (asked twice) on a terminal. Nothing on failure.
std::optional<std::string> read_password();

}  // namespace sonvera::cli
