// Small helpers over libxml2 trees for the readers of XML-based formats.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <string>

#include "convert/convert.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail::xml {

// XML with entity references the parser would otherwise stumble on: common
// HTML entities become their characters, entities declared with a value in
// the document's own DOCTYPE their value (once, never nested), the rest
// nothing. Nothing is ever read from outside the document. Expansions count
// as they are made: past the part size or the words of `limits`, it throws
// ConvertError with the reason.
std::string resolve_entity_refs(std::string_view xml, const ReadLimits& limits);

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// No network, no entity substitution by the parser: parts come from
// untrusted uploads. References are settled beforehand from inside the part
// only, so that none can cost the text around it.
inline DocPtr parse(std::string_view raw, const ReadLimits& limits) {
  const std::string bytes = resolve_entity_refs(raw, limits);
  return DocPtr(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

inline bool is(const xmlNode* n, const char* local_name) {
  return n != nullptr && n->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(n->name), local_name) == 0;
}

// Attribute by local name, whatever its namespace prefix.
inline std::string attr(const xmlNode* n, const char* local_name) {
  for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), local_name) == 0) {
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string out = v != nullptr ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
      return out;
    }
  }
  return {};
}

// The element's text, white space collapsed.
inline std::string content(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out = v != nullptr ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return normalize_space(out);
}

// Visits elements depth-first; `f` returns true when it consumed the subtree.
template <typename F>
void each_element(const xmlNode* n, const F& f) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (!f(n)) each_element(n->children, f);
  }
}

}  // namespace sonvera::convert::detail::xml
