// Document languages as the recognition engine names its models.
#pragma once

#include <string>
#include <string_view>

namespace sonvera::convert::ocr {

// The recognition model for a document language ("en", "de-AT", "fra"):
// the engine's name for it, or empty when the text is no language code.
std::string model_for_language(std::string_view language);

}  // namespace sonvera::convert::ocr
