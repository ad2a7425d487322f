// Entity references in XML parts, settled before the parser sees them.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "convert/readers/xml_tree.hpp"
#include "convert/reading/chapters.hpp"
#include "convert/reading/segment.hpp"

namespace sonvera::convert::detail::xml {

namespace {

// Longest entity name looked for: the search for a reference's end stops
// there, so a text of many '&' and no ';' costs one pass, not one per '&'.
constexpr std::size_t kMaxNameLength = 31;

// The end (';') of the reference starting at `amp`; npos when there is none
// within a name's length.
std::size_t reference_end(std::string_view text, std::size_t amp) {
  const std::string_view window = text.substr(amp + 1, kMaxNameLength + 1);
  const auto semi = window.find(';');
  return semi == std::string_view::npos ? std::string_view::npos : amp + 1 + semi;
}

bool predefined_or_char_ref(std::string_view name) {
  return name.empty() || name.front() == '#' || name == "amp" || name == "lt" || name == "gt" ||
         name == "quot" || name == "apos";
}

// A declared value is used as it stands, its own references dropped, so one
// entity can never grow into many.
std::string without_entity_refs(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '&') {
      const auto semi = reference_end(value, i);
      if (semi != std::string_view::npos &&
          !predefined_or_char_ref(value.substr(i + 1, semi - i - 1))) {
        i = semi;
        continue;
      }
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

// A declared entity's value as it is used, and the words it adds each time.
struct Declared {
  std::string value;
  std::size_t words = 0;
};
using DeclaredMap = std::map<std::string, Declared, std::less<>>;

// The document's DOCTYPE: where it is and ends, and the entities it gives a
// value (parameter entities and outside ones are not taken).
struct Doctype {
  std::size_t start = std::string_view::npos;
  std::size_t end = std::string_view::npos;  // npos: it runs to the end
  DeclaredMap declared;
};

DeclaredMap declared_entities(std::string_view decls) {
  DeclaredMap declared;
  for (std::size_t at = 0; (at = decls.find("<!ENTITY", at)) != std::string_view::npos;) {
    std::size_t i = at + 8;
    at = i;
    while (i < decls.size() && std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    if (i < decls.size() && decls[i] == '%') continue;  // parameter entities stay out
    const std::size_t name_start = i;
    while (i < decls.size() && !std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    const std::string name(decls.substr(name_start, i - name_start));
    while (i < decls.size() && std::isspace(static_cast<unsigned char>(decls[i]))) ++i;
    if (i >= decls.size() || (decls[i] != '"' && decls[i] != '\'')) continue;  // SYSTEM, PUBLIC
    const auto end = decls.find(decls[i], i + 1);
    if (end == std::string_view::npos) break;
    // The next declaration starts after this value: a value is never
    // searched again from inside, so many open quotes cost one pass.
    at = end + 1;
    if (declared.contains(name)) continue;  // the first declaration counts
    std::string value = without_entity_refs(decls.substr(i + 1, end - i - 1));
    const std::size_t words = count_words(value);
    declared.emplace(name, Declared{std::move(value), words});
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

std::string resolve_entity_refs(std::string_view xml, const ReadLimits& limits) {
  const Doctype doctype = find_doctype(xml);
  std::string out;
  out.reserve(std::min(xml.size(), limits.max_part_bytes));
  std::size_t expanded_words = 0;
  const auto too_large = [&] {
    return ConvertError(ConvertError::Kind::Broken,
                        "The document is too large to convert: one of its parts is larger than " +
                            std::to_string(limits.max_part_bytes >> 20) +
                            " MB once its entity references are expanded.");
  };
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
    const auto semi = reference_end(xml, i);
    const std::string_view name =
        semi == std::string_view::npos ? std::string_view() : xml.substr(i + 1, semi - i - 1);
    const bool plain_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
             c == ':';
    });
    if (!plain_name || name == "amp" || name == "lt" || name == "gt" || name == "quot" ||
        name == "apos") {
      out.push_back(xml[i++]);  // character references and the predefined five stay
      continue;
    }
    if (const auto d = doctype.declared.find(name); d != doctype.declared.end()) {
      expanded_words += d->second.words;
      if (expanded_words > limits.max_words) throw WordBudget(limits.max_words).exceeded();
      if (out.size() + d->second.value.size() > limits.max_part_bytes) throw too_large();
      out += d->second.value;
    } else if (const auto h = html_entities().find(name); h != html_entities().end()) {
      out += h->second;
    }
    i = semi + 1;
  }
  if (out.size() > limits.max_part_bytes) throw too_large();
  return out;
}

}  // namespace sonvera::convert::detail::xml
