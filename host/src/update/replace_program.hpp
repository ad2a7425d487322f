#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sonvera::update {

// Atomically puts `replacement` in place of `target` (same folder temp file,
// then rename), keeping the old file's permission bits. Empty on success,
// otherwise the system's message.
std::optional<std::string> replace_program(const std::filesystem::path& replacement,
                                           const std::filesystem::path& target);

}  // namespace sonvera::update
