#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvera::update {

struct Extraction {
  std::filesystem::path folder;                  // fresh folder holding the files
  std::vector<std::filesystem::path> top_files;  // top-level files, in archive order
};

struct ExtractResult {
  std::optional<Extraction> extraction;
  std::string error;  // set when extraction is empty; the folder is then gone
};

// Empty when an entry name stays inside the extraction folder; otherwise why
// it is refused (absolute, drive letter, backslash, "..").
std::optional<std::string> unsafe_entry_reason(std::string_view name);

// Extracts a ZIP archive held in memory into a new, uniquely named folder
// under `parent`. Any entry that would land outside it fails the whole
// extraction before a single file is written.
ExtractResult extract_zip(std::string_view archive, const std::filesystem::path& parent);

// Creates a new folder under parent with a unique name starting with prefix.
std::optional<std::filesystem::path> make_unique_folder(const std::filesystem::path& parent,
                                                        const std::string& prefix,
                                                        std::string& error);

}  // namespace sonvera::update
