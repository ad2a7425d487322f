// Word documents (DOCX) and e-books (EPUB): ZIP archives of XML parts.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "internal.hpp"
#include "reading_rules.hpp"
#include "xml_tree.hpp"
#include "zip_reader.hpp"

namespace sonvera::convert::detail {

namespace {

using xml::attr;
using xml::content;
using xml::DocPtr;
using xml::each_element;
using xml::is;

// Words read so far from one archive's documents. Past the cap, reading
// stops: the text's sentence structures would cost tens of bytes a word,
// and no conversion narrates that much (the service's own cap is lower).
class WordBudget {
 public:
  static constexpr std::size_t kMaxWords = 2'000'000;

  // Counts the places where a word begins, so runs of spaces count once: "a  b" adds 2. The
  // in-word state starts afresh on each call, so the end of one block and the start of the next
  // are not merged into one word. A total of exactly kMaxWords still passes.
  void add(std::string_view text) {
    bool in_word = false;
    for (char c : text) {
      const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
      if (!space && !in_word) ++words_;
      in_word = !space;
    }
    if (words_ > kMaxWords)
      throw ConvertError(ConvertError::Kind::Broken,
                         "The document is too long to convert: it has more than " +
                             std::to_string(kMaxWords) + " words");
  }

 private:
  std::size_t words_ = 0;
};

// ------------------------------------------------------------------ DOCX

// Fields open around the current run. A table-of-contents field's result
// (its entries, often over many paragraphs) is not read.
struct Fields {
  // One field between its "begin" and "end" marks. The contents flag stays false until the
  // "separate" mark, because only then is the instruction complete enough to judge.
  struct Open {
    std::string instruction;
    bool contents = false;
  };
  // Innermost field last. The list outlives a single paragraph, since a field may begin in one and
  // end in another.
  std::vector<Open> open;

  // Accepts the bare keyword or one followed by a space or a backslash switch: " TOC \o" matches,
  // "TOCX" does not.
  static bool is_contents(std::string_view instruction) {
    while (!instruction.empty() && instruction.front() == ' ') instruction.remove_prefix(1);
    return instruction.size() >= 3 &&
           (instruction.substr(0, 3) == "TOC" || instruction.substr(0, 3) == "toc") &&
           (instruction.size() == 3 || instruction[3] == ' ' || instruction[3] == '\\');
  }
  // Looks at the whole stack and not just its top, so a link or page number field nested inside a
  // table of contents is hidden with it.
  bool hiding() const {
    return std::any_of(open.begin(), open.end(), [](const Open& o) { return o.contents; });
  }
};

// Appends the visible text of a sibling list to out, recursing into children. Field marks are
// followed even while text is hidden; otherwise the "end" that makes text visible again would be
// missed.
void run_text(const xmlNode* n, std::string& out, Fields& fields) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (is(n, "fldChar")) {
      const std::string type = attr(n, "fldCharType");
      if (type == "begin")
        fields.open.emplace_back();
      else if (type == "separate" && !fields.open.empty())
        fields.open.back().contents = Fields::is_contents(fields.open.back().instruction);
      else if (type == "end" && !fields.open.empty())
        fields.open.pop_back();
    } else if (is(n, "instrText")) {
      // An instruction may be split over several runs, so the pieces are joined before "separate"
      // tests them.
      if (!fields.open.empty()) fields.open.back().instruction += content(n);
    } else if (is(n, "fldSimple")) {
      // The simple form keeps its instruction in an attribute and its result in its children, so
      // skipping the children drops the whole table and the stack is not needed.
      if (!Fields::is_contents(attr(n, "instr"))) run_text(n->children, out, fields);
    } else if (is(n, "t")) {
      if (fields.hiding()) continue;
      // libxml2 hands back an allocated copy that the caller must release with xmlFree.
      xmlChar* v = xmlNodeGetContent(n);
      if (v != nullptr) out += reinterpret_cast<const char*>(v);
      xmlFree(v);
    } else if (is(n, "tab") || is(n, "br") || is(n, "cr")) {
      // A break becomes a space so that the words on either side stay apart; extract_docx
      // normalises the spacing afterwards.
      if (!fields.hiding()) out += ' ';
    } else if (is(n, "noBreakHyphen")) {
      if (!fields.hiding()) out += '-';
    } else if (is(n, "del") || is(n, "pPr") || is(n, "rPr")) {
      // deleted revisions and formatting are not part of the visible text
    } else {
      // Runs, links and other wrappers are passed through to reach the text inside them.
      run_text(n->children, out, fields);
    }
  }
}

// A content control holding a table of contents ("Table of Contents" gallery).
bool is_contents_block(const xmlNode* sdt) {
  bool found = false;
  for (const xmlNode* c = sdt->children; c != nullptr; c = c->next) {
    if (!is(c, "sdtPr")) continue;
    each_element(c->children, [&](const xmlNode* q) {
      if (is(q, "docPartGallery") && attr(q, "val").find("Contents") != std::string::npos)
        found = true;
      // False lets the walk go on into the element's children; true, as extract_docx uses it,
      // marks the element as dealt with.
      return false;
    });
  }
  return found;
}

std::string paragraph_style(const xmlNode* p) {
  for (const xmlNode* c = p->children; c != nullptr; c = c->next) {
    if (!is(c, "pPr")) continue;
    for (const xmlNode* q = c->children; q != nullptr; q = q->next)
      if (is(q, "pStyle")) return attr(q, "val");
  }
  return {};
}

// Returns 1 to 6 for a heading and 0 for body text. Properties are taken in document order and the
// first that decides wins; a style that is neither title nor heading leaves the decision to an
// outline level after it.
int docx_heading_level(const xmlNode* p, bool& is_title) {
  is_title = false;
  for (const xmlNode* c = p->children; c != nullptr; c = c->next) {
    if (!is(c, "pPr")) continue;
    for (const xmlNode* q = c->children; q != nullptr; q = q->next) {
      if (is(q, "pStyle")) {
        std::string v = attr(q, "val");
        for (auto& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (v == "title") {
          is_title = true;
          return 0;
        }
        // The level is the last character, so "heading2" and "heading 2" both give 2. The length
        // test makes sure something follows the word "heading" itself.
        if (v.rfind("heading", 0) == 0 && v.size() >= 8) {
          const char d = v.back();
          if (d >= '1' && d <= '6') return d - '0';
        }
      }
      if (is(q, "outlineLvl")) {
        const std::string v = attr(q, "val");
        // Outline levels count from zero: "0" becomes 1 and "5" becomes 6. Higher values leave the
        // paragraph as body text.
        if (!v.empty() && v[0] >= '0' && v[0] <= '5') return v[0] - '0' + 1;
      }
    }
  }
  return 0;
}

// ------------------------------------------------------------------ EPUB

std::string dir_of(const std::string& path) {
  // Keeps the trailing slash so resolve can simply prepend the result: "a/b.opf" gives "a/", and a
  // path without a folder gives an empty string.
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Joins a relative reference to a base folder inside the archive, resolving "..".
std::string resolve(const std::string& base_dir, std::string href) {
  // The fragment is cut before percent-decoding, so an encoded "%23" in a file name is not
  // mistaken for the start of a fragment.
  const auto cut = href.find('#');
  if (cut != std::string::npos) href.resize(cut);
  href = percent_decode(href, false);
  std::vector<std::string> parts;
  const std::string joined = href.rfind('/', 0) == 0 ? href.substr(1) : base_dir + href;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    // Base "a/b/" with "../c.xhtml" gives "a/c.xhtml". A ".." with nothing left to remove is
    // ignored, so the result stays inside the archive.
    if (part == "..") {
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

Extracted extract_docx(std::string_view bytes) {
  ZipReader zip(bytes);
  const auto body = zip.read("word/document.xml");
  if (!body) throw ConvertError(ConvertError::Kind::Broken, "The Word document has no body");
  const DocPtr doc = xml::parse(*body);
  if (!doc) throw ConvertError(ConvertError::Kind::Broken, "The Word document is damaged");

  Extracted out;
  // Metadata is optional: when this part is absent or does not parse, title and language stay
  // empty and reading continues.
  if (const auto core = zip.read("docProps/core.xml")) {
    if (const DocPtr meta = xml::parse(*core)) {
      each_element(xmlDocGetRootElement(meta.get()), [&](const xmlNode* n) {
        if (is(n, "title") && out.title.empty()) out.title = content(n);
        if (is(n, "language") && out.language.empty()) out.language = content(n);
        return false;
      });
    }
  }
  // Shared by all paragraphs of the body, because the entries of one contents field spread over
  // many of them.
  Fields fields;
  WordBudget words;
  each_element(xmlDocGetRootElement(doc.get()), [&](const xmlNode* n) {
    if (is(n, "sdt") && is_contents_block(n)) return true;
    if (!is(n, "p")) return false;
    std::string text;
    // Must run before the paragraph can be dropped below: even a skipped paragraph may hold the
    // mark that opens or closes a field.
    run_text(n->children, text, fields);
    text = normalize_space(text);
    if (text.empty() || is_contents_style(paragraph_style(n))) return true;
    bool is_title = false;
    const int level = docx_heading_level(n, is_title);
    if (is_title) {
      // The metadata title takes precedence. Either way the title paragraph does not become a
      // block, so it is not repeated in the text.
      if (out.title.empty()) out.title = text;
      return true;
    }
    words.add(text);
    // No page positions are read from this format, so every block is put on page 1.
    out.blocks.push_back({level, std::move(text), 1, {}});
    return true;
  });
  return out;
}

// Follows the container to the package file, gathers manifest and spine from it, then reads the
// pages in spine order. A missing container or package file is an error, while a missing table of
// contents or page is tolerated.
Extracted extract_epub(std::string_view bytes) {
  ZipReader zip(bytes);
  const auto container = zip.read("META-INF/container.xml");
  if (!container) throw ConvertError(ConvertError::Kind::Broken, "The e-book has no container");
  std::string opf_path;
  if (const DocPtr c = xml::parse(*container)) {
    each_element(xmlDocGetRootElement(c.get()), [&](const xmlNode* n) {
      if (is(n, "rootfile") && opf_path.empty()) opf_path = attr(n, "full-path");
      return false;
    });
  }
  // A container that does not parse or names no root file leaves the path empty and ends in the
  // same error as an absent package file.
  const auto opf_bytes = opf_path.empty() ? std::nullopt : zip.read(opf_path);
  if (!opf_bytes) throw ConvertError(ConvertError::Kind::Broken, "The e-book has no package file");
  const DocPtr opf = xml::parse(*opf_bytes);
  if (!opf) throw ConvertError(ConvertError::Kind::Broken, "The e-book's package file is damaged");
  const std::string base = dir_of(opf_path);

  Extracted out;
  std::map<std::string, std::string> href_of;  // manifest id → archive path
  std::vector<std::string> spine;
  std::string ncx_id;
  std::string nav_path;
  // Spine entries are kept as ids and looked up only after the walk, so the order of manifest and
  // spine does not matter.
  each_element(xmlDocGetRootElement(opf.get()), [&](const xmlNode* n) {
    if (is(n, "title") && out.title.empty()) out.title = content(n);
    if (is(n, "language") && out.language.empty()) out.language = content(n);
    if (is(n, "item")) {
      const std::string path = resolve(base, attr(n, "href"));
      href_of[attr(n, "id")] = path;
      if (attr(n, "properties").find("nav") != std::string::npos) nav_path = path;
    }
    if (is(n, "spine")) ncx_id = attr(n, "toc");
    if (is(n, "itemref") && attr(n, "linear") != "no") spine.push_back(attr(n, "idref"));
    return false;
  });

  // Table of contents titles per document, for documents without headings.
  std::map<std::string, std::string> toc_title;
  const auto read_toc = [&](const std::string& path, bool ncx) {
    const auto bytes_toc = zip.read(path);
    if (!bytes_toc) return;
    const DocPtr toc = xml::parse(*bytes_toc);
    if (!toc) return;
    const std::string dir = dir_of(path);
    each_element(xmlDocGetRootElement(toc.get()), [&](const xmlNode* n) {
      if (ncx && is(n, "navPoint")) {
        std::string label, src;
        for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
          if (is(c, "navLabel")) label = content(c);
          if (is(c, "content")) src = attr(c, "src");
        }
        // Fragments are gone after resolve, so "c1.xhtml#a" and "c1.xhtml#b" share a key; emplace
        // keeps the first label, which is normally the chapter's own.
        if (!src.empty()) toc_title.emplace(resolve(dir, src), label);
      }
      if (!ncx && is(n, "a")) toc_title.emplace(resolve(dir, attr(n, "href")), content(n));
      return false;
    });
  };
  if (!nav_path.empty()) read_toc(nav_path, false);
  // The older NCX table is consulted only when the navigation page gave no titles.
  if (toc_title.empty() && href_of.count(ncx_id) > 0) read_toc(href_of[ncx_id], true);

  // A page the spine names again is not read again: repeats would only
  // multiply the text and the inflated bytes.
  std::set<std::string> read_pages;
  WordBudget words;
  for (const auto& id : spine) {
    const auto it = href_of.find(id);
    // The navigation page is itself a list of titles, so it is left out even when the spine names
    // it.
    if (it == href_of.end() || it->second == nav_path) continue;
    // Keyed by path and not by id, so two manifest ids for the same file also count as a repeat.
    if (!read_pages.insert(it->second).second) continue;
    const auto page = zip.read(it->second);
    if (!page) continue;
    Extracted part = extract_html_blocks(resolve_entity_refs(*page), true);
    const bool has_heading = std::any_of(part.blocks.begin(), part.blocks.end(),
                                         [](const Block& b) { return b.level > 0; });
    const auto title = toc_title.find(it->second);
    // The borrowed title goes in ahead of the page's blocks as a level 1 heading, so
    // build_chapters opens a chapter there. A page without blocks gets none.
    if (!has_heading && title != toc_title.end() && !title->second.empty() && !part.blocks.empty())
      out.blocks.push_back({1, title->second, 1, {}});
    for (auto& b : part.blocks) {
      words.add(b.text);
      out.blocks.push_back(std::move(b));
    }
  }
  return out;
}

}  // namespace sonvera::convert::detail
