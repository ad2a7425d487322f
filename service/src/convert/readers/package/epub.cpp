// E-books (EPUB): a ZIP archive whose package file lists the XHTML pages in
// reading order; pages without headings take their titles from the book's
// table of contents.
#include <libxml/tree.h>

#include <algorithm>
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

using xml::attr;
using xml::content;
using xml::DocPtr;
using xml::each_element;
using xml::is;

// Keeps the trailing slash so resolve() can append a reference directly: "OEBPS/book.opf" gives
// "OEBPS/", and a file at the archive root gives an empty string.
std::string dir_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Joins a relative reference to a base folder inside the archive, resolving "..".
std::string resolve(const std::string& base_dir, std::string href) {
  // The fragment goes before decoding, so an encoded "%23" in a file name is not mistaken for the
  // start of one.
  const auto cut = href.find('#');
  if (cut != std::string::npos) href.resize(cut);
  href = percent_decode(href, false);
  std::vector<std::string> parts;
  const std::string joined = href.rfind('/', 0) == 0 ? href.substr(1) : base_dir + href;
  std::size_t start = 0;
  // With base "OEBPS/text/" and "../img/a.xhtml" the parts grow to OEBPS, text, lose text at "..",
  // then gain img and a.xhtml, giving "OEBPS/img/a.xhtml". Empty parts and "." vanish, so
  // different spellings of a path become the same map key.
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      // A ".." with nothing left to remove is ignored, so the result stays within the archive
      // root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

// Goes from container to package file to spine, and throws if one of the first two is unusable; a
// missing table of contents or page is merely skipped.
Extracted extract_epub(std::string_view bytes, const ReadLimits& limits) {
  ZipReader zip(bytes, zip_budget(limits));
  const auto container = zip.read("META-INF/container.xml");
  if (!container) throw ConvertError(ConvertError::Kind::Broken, "The e-book has no container");
  std::string opf_path;
  if (const DocPtr c = xml::parse(*container, limits)) {
    each_element(xmlDocGetRootElement(c.get()), [&](const xmlNode* n) {
      // The first rootfile with a path wins; returning false lets the walk go on into child
      // elements.
      if (is(n, "rootfile") && opf_path.empty()) opf_path = attr(n, "full-path");
      return false;
    });
  }
  const auto opf_bytes = opf_path.empty() ? std::nullopt : zip.read(opf_path);
  if (!opf_bytes) throw ConvertError(ConvertError::Kind::Broken, "The e-book has no package file");
  const DocPtr opf = xml::parse(*opf_bytes, limits);
  if (!opf) throw ConvertError(ConvertError::Kind::Broken, "The e-book's package file is damaged");
  const std::string base = dir_of(opf_path);

  Extracted out;
  std::map<std::string, std::string> href_of;  // manifest id → archive path
  std::vector<std::string> spine;
  std::string ncx_id;
  std::string nav_path;
  each_element(xmlDocGetRootElement(opf.get()), [&](const xmlNode* n) {
    if (is(n, "title") && out.title.empty()) out.title = content(n);
    if (is(n, "language") && out.language.empty()) out.language = content(n);
    if (is(n, "item")) {
      const std::string path = resolve(base, attr(n, "href"));
      href_of[attr(n, "id")] = path;
      if (attr(n, "properties").find("nav") != std::string::npos) nav_path = path;
    }
    if (is(n, "spine")) ncx_id = attr(n, "toc");
    // Ids are collected here and looked up after the walk, so the spine need not follow the
    // manifest.
    if (is(n, "itemref") && attr(n, "linear") != "no") spine.push_back(attr(n, "idref"));
    return false;
  });

  // Table of contents titles per document, for documents without headings.
  std::map<std::string, std::string> toc_title;
  // References resolve against the contents file's own folder, which may differ from the package
  // file's; both routes yield archive paths, so the keys match href_of's values.
  const auto read_toc = [&](const std::string& path, bool ncx) {
    const auto bytes_toc = zip.read(path);
    if (!bytes_toc) return;
    const DocPtr toc = xml::parse(*bytes_toc, limits);
    if (!toc) return;
    const std::string dir = dir_of(path);
    each_element(xmlDocGetRootElement(toc.get()), [&](const xmlNode* n) {
      if (ncx && is(n, "navPoint")) {
        std::string label, src;
        // Looks at direct children only, so a nested navPoint's label does not replace its
        // parent's; the walk reaches the nested one separately.
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
          if (is(c, "navLabel")) label = content(c);
          if (is(c, "content")) src = attr(c, "src");
        }
        // Fragments are cut, so "ch1.xhtml#a" and "ch1.xhtml#b" share one key, and emplace keeps
        // the first label.
        if (!src.empty()) toc_title.emplace(resolve(dir, src), label);
      }
      if (!ncx && is(n, "a")) toc_title.emplace(resolve(dir, attr(n, "href")), content(n));
      return false;
    });
  };
  if (!nav_path.empty()) read_toc(nav_path, false);
  // The NCX is a fallback for when the navigation page is absent or gave no entries.
  if (toc_title.empty() && href_of.count(ncx_id) > 0) read_toc(href_of[ncx_id], true);

  // A page the spine names again is not read again: repeats would only
  // multiply the text and the inflated bytes.
  std::set<std::string> read_pages;
  // One budget spans the whole book, so the word limit holds across pages rather than for each.
  WordBudget words(limits.max_words);
  for (const auto& id : spine) {
    const auto it = href_of.find(id);
    if (it == href_of.end() || it->second == nav_path) continue;
    if (!read_pages.insert(it->second).second) continue;
    const auto page = zip.read(it->second);
    if (!page) continue;
    Extracted part =
        extract_html_blocks(xml::resolve_entity_refs(*page, limits), true, limits, words);
    const bool has_heading = std::any_of(part.blocks.begin(), part.blocks.end(),
                                         [](const Block& b) { return b.level > 0; });
    const auto title = toc_title.find(it->second);
    // The contents title goes in ahead of the page's blocks as a level 1 heading; a page with no
    // blocks gets none, which avoids a chapter without text.
    if (!has_heading && title != toc_title.end() && !title->second.empty() && !part.blocks.empty())
      out.add(words, {1, title->second, 1, {}});
    for (auto& b : part.blocks) out.blocks.push_back(std::move(b));
  }
  return out;
}

Document read_epub(const Source& source) {
  return document_from(extract_epub(source.bytes, source.limits), source.limits);
}

}  // namespace sonvera::convert::detail
