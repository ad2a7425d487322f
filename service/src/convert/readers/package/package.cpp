/*
 * Walks the core properties XML and fills only fields still empty, so the first non-empty value
 * wins; a part that is absent or does not parse leaves the extraction unchanged.
 */
#include "convert/readers/package/package.hpp"

#include "convert/readers/xml_tree.hpp"

namespace sonvera::convert::detail {

void read_core_properties(ZipReader& zip, Extracted& out, const ReadLimits& limits) {
  const auto core = zip.read("docProps/core.xml");
  if (!core) return;
  const xml::DocPtr meta = xml::parse(*core, limits);
  if (!meta) return;
  xml::each_element(xmlDocGetRootElement(meta.get()), [&](const xmlNode* n) {
    if (xml::is(n, "title") && out.title.empty()) out.title = xml::content(n);
    if (xml::is(n, "language") && out.language.empty()) out.language = xml::content(n);
    return false;
  });
}

}  // namespace sonvera::convert::detail
