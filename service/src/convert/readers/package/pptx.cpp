// Presentations (PPTX): slides in the order of the presentation's slide list;
// each slide's title placeholder becomes a chapter heading and the text of its
// other shapes that chapter's paragraphs.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/readers/package/package.hpp"
#include "convert/readers/reader.hpp"
#include "convert/readers/xml_tree.hpp"
#include "convert/readers/zip_reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

// The placeholder type of a shape ("title", "body", "sldNum", …); empty for
// shapes that are no placeholder.
std::string placeholder_type(const xmlNode* shape) {
  std::string type;
  bool found = false;
  xml::each_element(shape->children, [&](const xmlNode* n) {
    if (found) return true;
    if (xml::is(n, "txBody")) return true;
    if (xml::is(n, "ph")) {
      type = xml::attr(n, "type");
      if (type.empty()) type = "body";  // a placeholder without a type holds body text
      found = true;
      return true;
    }
    return false;
  });
  return type;
}

void paragraph_text(const xmlNode* n, std::string& out) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (xml::is(n, "t")) {
      xmlChar* v = xmlNodeGetContent(n);
      if (v != nullptr) out += reinterpret_cast<const char*>(v);
      xmlFree(v);
    } else if (xml::is(n, "br")) {
      out += ' ';
    } else if (!xml::is(n, "rPr") && !xml::is(n, "pPr")) {
      paragraph_text(n->children, out);
    }
  }
}

// Every text paragraph below `n`, in document order.
void paragraphs(const xmlNode* n, std::vector<std::string>& out) {
  xml::each_element(n, [&](const xmlNode* e) {
    if (!xml::is(e, "p") || e->ns == nullptr ||
        std::string_view(reinterpret_cast<const char*>(e->ns->href)).find("drawingml") ==
            std::string_view::npos)
      return false;
    std::string text;
    paragraph_text(e->children, text);
    text = normalize_space(text);
    if (!text.empty()) out.push_back(std::move(text));
    return true;
  });
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Relationship target → archive path; targets are relative to "ppt/".
std::string part_path(const std::string& target) {
  if (target.rfind('/', 0) == 0) return target.substr(1);
  std::string t = target;
  while (t.rfind("./", 0) == 0) t = t.substr(2);
  return "ppt/" + t;
}

}  // namespace

Extracted extract_pptx(std::string_view bytes, const ReadLimits& limits) {
  ZipReader zip(bytes, zip_budget(limits));
  const auto pres_bytes = zip.read("ppt/presentation.xml");
  if (!pres_bytes)
    throw ConvertError(ConvertError::Kind::Broken, "The presentation has no slide list");
  const xml::DocPtr pres = xml::parse(*pres_bytes, limits);
  if (!pres) throw ConvertError(ConvertError::Kind::Broken, "The presentation is damaged");

  std::map<std::string, std::string> target_of;  // relationship id → slide path
  if (const auto rels_bytes = zip.read("ppt/_rels/presentation.xml.rels")) {
    if (const xml::DocPtr rels = xml::parse(*rels_bytes, limits)) {
      xml::each_element(xmlDocGetRootElement(rels.get()), [&](const xmlNode* n) {
        if (xml::is(n, "Relationship"))
          target_of[xml::attr(n, "Id")] = part_path(xml::attr(n, "Target"));
        return false;
      });
    }
  }
  std::vector<std::string> slides;
  // A slide the list names again is not read again: repeats would only
  // multiply the text, the inflated bytes and the memory.
  std::set<std::string> listed;
  xml::each_element(xmlDocGetRootElement(pres.get()), [&](const xmlNode* n) {
    if (!xml::is(n, "sldId")) return false;
    // The relationship id is the namespaced r:id; the plain "id" is the slide's number.
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next) {
      if (std::string_view(reinterpret_cast<const char*>(a->name)) != "id" || a->ns == nullptr)
        continue;
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      const std::string rid = v != nullptr ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
      const auto target = target_of.find(rid);
      if (target != target_of.end() && listed.insert(target->second).second)
        slides.push_back(target->second);
    }
    return true;
  });

  Extracted out;
  read_core_properties(zip, out, limits);
  WordBudget words(limits.max_words);

  int number = 0;
  for (const auto& path : slides) {
    ++number;
    const auto slide_bytes = zip.read(path);
    if (!slide_bytes) continue;
    const xml::DocPtr slide = xml::parse(*slide_bytes, limits);
    if (!slide) continue;
    std::vector<std::string> title;
    std::vector<std::string> body;
    xml::each_element(xmlDocGetRootElement(slide.get()), [&](const xmlNode* n) {
      if (!xml::is(n, "sp") && !xml::is(n, "graphicFrame")) return false;
      const std::string ph = placeholder_type(n);
      if (ph == "title" || ph == "ctrTitle") {
        paragraphs(n->children, title);
      } else if (ph != "sldNum" && ph != "dt" && ph != "ftr" && ph != "hdr") {
        paragraphs(n->children, body);
      }
      return true;
    });
    if (title.empty() && body.empty()) continue;
    const std::string heading = join(title);
    out.add(words, {1, heading.empty() ? "Slide " + std::to_string(number) : heading, 1, {}});
    for (auto& p : body) out.add(words, {0, std::move(p), 1, {}});
  }
  return out;
}

Document read_pptx(const Source& source) {
  return document_from(extract_pptx(source.bytes, source.limits), source.limits);
}

}  // namespace sonvera::convert::detail
