// What the readers of ZIP packages (DOCX, EPUB, PPTX) share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/readers/reader.hpp"
#include "convert/readers/zip_reader.hpp"

namespace sonvera::convert::detail {

// What reading one package may cost, from the limits of the document.
inline ZipBudget zip_budget(const ReadLimits& limits) {
  return {limits.max_part_bytes, limits.max_package_bytes};
}

// The title and language of an Office package's properties part
// ("docProps/core.xml"), into `out` where it has none yet.
void read_core_properties(ZipReader& zip, Extracted& out, const ReadLimits& limits);

}  // namespace sonvera::convert::detail
