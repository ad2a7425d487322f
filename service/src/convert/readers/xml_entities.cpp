// Entity references in XML parts, settled before the parser sees them.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "convert/readers/xml_tree.hpp"

namespace sonvera::convert::detail::xml {

namespace {

bool predefined_or_char_ref(std::string_view name) {
  return name.empty() || name.front() == '#' || name == "amp" || name == "lt" || name == "gt" ||
         name == "quot" || name == "apos";
}

// A declared value is used as it stands, its own references dropped, so one
// entity can never grow into many.
std::string without_entity_refs(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto semi = value.find(';', i);
    if (value[i] == '&' && semi != std::string_view::npos &&
        !predefined_or_char_ref(value.substr(i + 1, semi - i - 1))) {
      i = semi;
      continue;
    }
    out.push_back(value[i]);
  }
  return out;
}

using EntityMap = std::map<std::string, std::string, std::less<>>;

// The HTML entities documents use most, as UTF-8.
const EntityMap& html_entities() {
  static const EntityMap kHtml = {{"nbsp", "\xC2\xA0"},
                                  {"ensp", " "},
                                  {"emsp", " "},
                                  {"thinsp", " "},
                                  {"ndash", "\xE2\x80\x93"},
                                  {"mdash", "\xE2\x80\x94"},
                                  {"hellip", "\xE2\x80\xA6"},
                                  {"lsquo", "\xE2\x80\x98"},
                                  {"rsquo", "\xE2\x80\x99"},
                                  {"ldquo", "\xE2\x80\x9C"},
                                  {"rdquo", "\xE2\x80\x9D"},
                                  {"laquo", "\xC2\xAB"},
                                  {"raquo", "\xC2\xBB"},
                                  {"copy", "\xC2\xA9"},
                                  {"reg", "\xC2\xAE"},
                                  {"trade", "\xE2\x84\xA2"},
                                  {"bull", "\xE2\x80\xA2"},
                                  {"middot", "\xC2\xB7"},
                                  {"deg", "\xC2\xB0"},
                                  {"times", "\xC3\x97"},
                                  {"minus", "\xE2\x88\x92"},
                                  {"plusmn", "\xC2\xB1"},
                                  {"sect", "\xC2\xA7"},
                                  {"euro", "\xE2\x82\xAC"},
                                  {"pound", "\xC2\xA3"},
                                  {"shy", ""},
                                  {"zwj", ""},
                                  {"zwnj", ""},
                                  {"eacute", "\xC3\xA9"},
                                  {"egrave", "\xC3\xA8"},
                                  {"aacute", "\xC3\xA1"},
                                  {"agrave", "\xC3\xA0"},
                                  {"auml", "\xC3\xA4"},
                                  {"ouml", "\xC3\xB6"},
                                  {"uuml", "\xC3\xBC"},
                                  {"szlig", "\xC3\x9F"},
                                  {"ccedil", "\xC3\xA7"},
                                  {"ntilde", "\xC3\xB1"}};
  return kHtml;
}

// The document's DOCTYPE: where it is and ends, and the entities it gives a
// value (parameter entities and outside ones are not taken).
struct Doctype {
  std::size_t start = std::string_view::npos;
  std::size_t end = std::string_view::npos;  // npos: it runs to the end
  EntityMap declared;
};

EntityMap declared_entities(std::string_view decls) {
  EntityMap declared;
  for (std::size_t at = 0; (at = decls.find("<!ENTITY", at)) != std::string_view::npos; ++at) {
    std::size_t i = at + 8;
    while (i < decls.size() && std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    if (i < decls.size() && decls[i] == '%') continue;  // parameter entities stay out
    const std::size_t name_start = i;
    while (i < decls.size() && !std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    const std::string name(decls.substr(name_start, i - name_start));
    while (i < decls.size() && std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    if (i >= decls.size() || (decls[i] != '"' && decls[i] != '\'')) continue;  // SYSTEM, PUBLIC
    const auto end = decls.find(decls[i], i + 1);
    if (end == std::string_view::npos) break;
    declared.emplace(name, std::string(decls.substr(i + 1, end - i - 1)));
  }
  return declared;
}

Doctype find_doctype(std::string_view xml) {
  Doctype d;
  d.start = xml.find("<!DOCTYPE");
  if (d.start == std::string_view::npos) return d;
  const auto subset = xml.find('[', d.start);
  const auto close = xml.find('>', d.start);
  if (subset != std::string_view::npos && subset < close) {
    d.end = xml.find("]>", subset);
    d.declared = declared_entities(
        xml.substr(subset, d.end == std::string_view::npos ? xml.size() - subset : d.end - subset));
    if (d.end != std::string_view::npos) d.end += 2;
  } else if (close != std::string_view::npos) {
    d.end = close + 1;
  }
  return d;
}

}  // namespace

std::string resolve_entity_refs(std::string_view xml) {
  const Doctype doctype = find_doctype(xml);
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  const auto copy_through = [&](std::string_view end_mark) {
    const auto end = xml.find(end_mark, i);
    const std::size_t stop = end == std::string_view::npos ? xml.size() : end + end_mark.size();
    out.append(xml.substr(i, stop - i));
    i = stop;
  };
  while (i < xml.size()) {
    if (doctype.start != std::string_view::npos && i == doctype.start) {
      const std::size_t stop = doctype.end == std::string_view::npos ? xml.size() : doctype.end;
      out.append(xml.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (xml.compare(i, 4, "<!--") == 0) {
      copy_through("-->");
      continue;
    }
    if (xml.compare(i, 9, "<![CDATA[") == 0) {
      copy_through("]]>");
      continue;
    }
    if (xml[i] != '&') {
      out.push_back(xml[i++]);
      continue;
    }
    const auto semi = xml.find(';', i);
    const std::string_view name = semi == std::string_view::npos || semi - i > 32
                                      ? std::string_view()
                                      : xml.substr(i + 1, semi - i - 1);
    const bool plain_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
             c == ':';
    });
    if (!plain_name || name == "amp" || name == "lt" || name == "gt" || name == "quot" ||
        name == "apos") {
      out.push_back(xml[i++]);  // character references and the predefined five stay
      continue;
    }
    if (const auto d = doctype.declared.find(name); d != doctype.declared.end())
      out += without_entity_refs(d->second);
    else if (const auto h = html_entities().find(name); h != html_entities().end())
      out += h->second;
    i = semi + 1;
  }
  return out;
}

}  // namespace sonvera::convert::detail::xml
