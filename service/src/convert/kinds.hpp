// The document kinds the service accepts, and whether this machine can
// convert each one right now (some need a helper program that is optional).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonvera::convert {

enum class Kind { Pdf, Docx, Doc, Epub, Mobi, Html, Txt, Ppt, Pptx, Rtf };

// The kind of an uploaded file: by its extension, else by its media type
// (letter case ignored); nullopt for anything else.
std::optional<Kind> accepted_kind(std::string_view content_type, std::string_view file_name);

// Lower-case name used in messages and `documentType` ("doc", "pptx", …).
std::string_view kind_name(Kind kind);

// The helper program that reads `kind`; nullopt for built-in readers.
std::optional<std::string> program_for(Kind kind);

// The helper program `kind` needs when it is not installed; nullopt when the
// kind can be converted (built-in readers need nothing).
std::optional<std::string> missing_converter(Kind kind);

// Why a file cannot be converted at all, for the person who sent it; nullopt
// when it can. Covers kinds outside the table and missing helper programs.
std::optional<std::string> refusal_reason(std::string_view content_type,
                                          std::string_view file_name);

}  // namespace sonvera::convert
