// HTML and XHTML: main text, title and headings; navigation and scripts skipped.
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "convert/readers/reader.hpp"
#include "convert/readers/xml_tree.hpp"
#include "convert/reading/reading_rules.hpp"
#include "convert/text.hpp"
#include "util/text.hpp"

namespace sonvera::convert::detail {

namespace {

using xml::DocPtr;

// The type test comes first, so a text or comment node never matches. Names compare without regard
// to case.
bool is(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST name) == 0;
}

// libxml2 hands out a fresh copy of the value, so it is copied and freed here. A missing attribute
// and an empty one both come back as ""; where the difference matters, ask xmlHasProp, as the test
// for "hidden" does.
std::string attr(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(n, BAD_CAST name);
  if (v == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return out;
}

// Joins the text of everything below the node, including elements that Walker would skip.
std::string node_text(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (v == nullptr) return {};
  std::string out(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return normalize_space(out);
}

bool in_set(const xmlNode* n, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (is(n, name)) return true;
  return false;
}

// Gives 1 to 6 for h1 to h6 and 0 for anything else: "h2" yields '2' - '0' = 2. The tests run left
// to right, so a one-letter name fails at its terminator and is not read further, and name[2] == 0
// keeps out longer names such as "h10".
int heading_level(const xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE || n->name == nullptr) return 0;
  const char* name = reinterpret_cast<const char*>(n->name);
  if ((name[0] == 'h' || name[0] == 'H') && name[1] >= '1' && name[1] <= '6' && name[2] == 0)
    return name[1] - '0';
  return 0;
}

// Searches depth first, in document order, through n, its later siblings and all they contain. To
// look inside one element only, pass its children; a null start finds nothing.
const xmlNode* find_first(const xmlNode* n, const char* name) {
  for (; n != nullptr; n = n->next) {
    if (is(n, name)) return n;
    if (const xmlNode* f = find_first(n->children, name)) return f;
  }
  return nullptr;
}

// Same order as find_first, but it also descends into a match, so an article nested in another is
// listed after the outer one.
void find_all(const xmlNode* n, const char* name, std::vector<const xmlNode*>& out) {
  for (; n != nullptr; n = n->next) {
    if (is(n, name)) out.push_back(n);
    find_all(n->children, name, out);
  }
}

// Whether a page reads as UTF-8 by its first megabyte, where the cut may
// fall inside a character.
bool looks_utf8(std::string_view page) {
  constexpr std::size_t kLooked = 1 << 20;
  std::string_view s = page.substr(0, kLooked);
  if (page.size() > kLooked) {
    // Steps back over at most three continuation bytes to the last lead byte and cuts there. If
    // the cut falls inside "é" (C3 A9), the last byte is C3 and one byte goes. A complete
    // character at the end may be dropped as well, which does not change the verdict on the rest.
    for (std::size_t back = 1; back <= 3; ++back) {
      const auto c = static_cast<unsigned char>(s[s.size() - back]);
      if ((c & 0xC0) == 0x80) continue;
      if (c >= 0xC0) s.remove_suffix(back);
      break;
    }
  }
  return util::is_utf8(s);
}

// Counts raw bytes, white space included. It serves only to rank candidates for the main text and
// to hold the best one against a minimum.
std::size_t text_size(const xmlNode* n) {
  xmlChar* v = xmlNodeGetContent(n);
  if (v == nullptr) return 0;
  const std::size_t size = std::strlen(reinterpret_cast<const char*>(v));
  xmlFree(v);
  return size;
}

// Turns a tree into headings and paragraphs in document order. Inline text piles up in text_ until
// a block boundary calls flush(), which adds it as one paragraph; headings and listings are added
// directly, after a flush that keeps the order right. The caller must flush once more after the
// last walk().
class Walker {
 public:
  Walker(Extracted& out, WordBudget& words, bool skip_page_chrome)
      : out_(out), words_(words), chrome_(skip_page_chrome) {}

  // Handles n and its later siblings, recursing for children. The tests are ordered: skipped
  // elements go first, so nothing inside them is read, and the special elements come before the
  // general block rule.
  void walk(const xmlNode* n) {
    for (; n != nullptr; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content != nullptr) text_ += reinterpret_cast<const char*>(n->content);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      if (skipped(n)) continue;
      if (const int level = heading_level(n)) {
        flush();
        std::string t;
        // Collected apart from text_, so that the heading's own links can be filtered and the
        // result gets the heading's level instead of 0.
        heading_text(n->children, t);
        t = strip_permalink_mark(normalize_space(t));
        if (!t.empty()) out_.add(words_, {level, t, 1, {}});
        continue;
      }
      if (is(n, "figure")) {
        // The picture or listing is not read; its caption is, since the
        // text refers to it ("Listing 2 shows…").
        flush();
        if (const xmlNode* caption = find_first(n->children, "figcaption")) walk(caption->children);
        flush();
        continue;
      }
      if (is(n, "pre")) {
        flush();
        std::string raw;
        // Listings bypass flush(), whose space normalization would lose the line layout.
        preformatted_text(n->children, raw);
        for (auto& p : listing_paragraphs(preformatted_lines(raw)))
          out_.add(words_, {0, std::move(p), 1, {}});
        continue;
      }
      if (is_tab_panel(n)) {
        // Tabbed variants of one example: the first is read.
        if (!tab_parents_.insert(n->parent).second) continue;
      }
      if (is(n, "br")) {
        text_ += ' ';
        // A line break ends the paragraph, so "a<br>b" gives two.
        flush();
        continue;
      }
      const bool block = in_set(
          n, {"p",          "div",     "section", "article", "main",    "li",      "ul",     "ol",
              "blockquote", "table",   "tr",      "td",      "th",      "dd",      "dt",     "dl",
              "hr",         "address", "center",  "body",    "caption", "details", "summary"});
      // Flushing on both sides keeps a block's text apart from its surroundings:
      // "<div>a<p>b</p>c</div>" gives the three paragraphs a, b and c. Inline elements such as <b>
      // do not flush, so their text joins the sentence around them.
      if (block) flush();
      walk(n->children);
      if (block) flush();
    }
  }

  // Clears the buffer even when it held only white space, so the indentation between tags never
  // becomes a paragraph.
  void flush() {
    std::string t = normalize_space(text_);
    text_.clear();
    if (!t.empty()) out_.add(words_, {0, std::move(t), 1, {}});
  }

 private:
  // Decides for an element with its whole subtree. Both walk() and preformatted_text() ask it, so
  // an addition here also affects listings.
  bool skipped(const xmlNode* n) const {
    if (in_set(n, {"script", "style",    "noscript", "nav",    "aside",    "form",   "button",
                   "select", "textarea", "svg",      "canvas", "template", "iframe", "object",
                   "embed",  "video",    "audio",    "head",   "menu",     "dialog"}))
      return true;
    // A page's own header and footer are chrome; an article's keep its title.
    if (in_set(n, {"header", "footer"}) && (chrome_ || !in_sectioning(n))) return true;
    // The role marks navigation and page furniture even when the element itself is a plain div.
    const std::string role = attr(n, "role");
    if (role == "navigation" || role == "banner" || role == "contentinfo" ||
        role == "complementary" || role == "search" || role == "tablist")
      return true;
    if (is(n, "a") && is_skip_link(node_text(n))) return true;
    if (chrome_class(attr(n, "class"))) return true;
    // The mere presence of "hidden" counts, since it may stand without a value; aria-hidden has to
    // say "true".
    if (xmlHasProp(n, BAD_CAST "hidden") != nullptr) return true;
    return attr(n, "aria-hidden") == "true";
  }

  // Looks at ancestors up to the top of the document, not just to where the walk began, so a
  // header directly inside the chosen <article> is still found to be in one.
  static bool in_sectioning(const xmlNode* n) {
    for (const xmlNode* p = n->parent; p != nullptr; p = p->parent)
      if (in_set(p, {"article", "aside", "main", "nav", "section"})) return true;
    return false;
  }

  // Navigation bars, breadcrumbs and contents lists of generated manuals.
  static bool chrome_class(const std::string& classes) {
    // std::less<> lets contains() take a string_view, so no string is built for each class name.
    static const std::set<std::string, std::less<>> kChrome = {
        "navheader", "navfooter", "nav-panel", "navbar",       "breadcrumb",        "breadcrumbs",
        "skip-link", "skiplink",  "toc",       "section-toc",  "table-of-contents", "header",
        "footer",    "nav",       "sidebar",   "tabbed-labels"};
    // Compares whole names between spaces: "toc wide" matches through "toc", while "tocsin" does
    // not.
    std::size_t start = 0;
    while (start < classes.size()) {
      auto end = classes.find(' ', start);
      if (end == std::string::npos) end = classes.size();
      if (kChrome.contains(std::string_view(classes).substr(start, end - start))) return true;
      start = end + 1;
    }
    return false;
  }

  static bool is_tab_panel(const xmlNode* n) {
    if (attr(n, "role") == "tabpanel") return true;
    // The added spaces make the searches match whole class names, also at either end: "tab-pane
    // active" matches, "tab-pane-title" does not.
    const std::string c = " " + attr(n, "class") + " ";
    return c.find(" tab-pane ") != std::string::npos ||
           c.find(" tabbed-block ") != std::string::npos;
  }

  // Text of a listing as laid out, its line breaks kept; hidden line numbers
  // and copy buttons left out like everywhere else.
  void preformatted_text(const xmlNode* n, std::string& out) const {
    for (; n != nullptr; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content != nullptr) out += reinterpret_cast<const char*>(n->content);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE || skipped(n)) continue;
      if (is(n, "br")) {
        out += '\n';
        continue;
      }
      preformatted_text(n->children, out);
    }
  }

  // Heading text without the permalink anchors some generators append.
  static void heading_text(const xmlNode* n, std::string& out) {
    for (; n != nullptr; n = n->next) {
      if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        if (n->content != nullptr) out += reinterpret_cast<const char*>(n->content);
        continue;
      }
      if (n->type != XML_ELEMENT_NODE) continue;
      if (is(n, "a")) {
        const std::string c = attr(n, "class");
        // These are substring tests, so variants such as "anchor-link" count too.
        const bool anchor = c.find("headerlink") != std::string::npos ||
                            c.find("anchor") != std::string::npos ||
                            c.find("permalink") != std::string::npos;
        const std::string t = node_text(n);
        // A link is also dropped when its text is nothing but a permalink mark: placed after a
        // sample heading, it is stripped and leaves just "Heading". Links with real words are
        // kept, and empty ones add nothing.
        if (anchor || (!t.empty() && strip_permalink_mark("Heading " + t) == "Heading")) continue;
      }
      heading_text(n->children, out);
    }
  }

  Extracted& out_;
  WordBudget& words_;
  // Whether headers and footers are skipped everywhere, or only outside sectioning elements.
  bool chrome_;
  std::string text_;
  // Parents whose first tab panel has been read; the pointers are only compared, never followed.
  std::set<const xmlNode*> tab_parents_;
};

}  // namespace

// The word budget belongs to the caller and is charged as blocks are added. Throws ConvertError
// when the page is too large, cannot be parsed or has no root element.
Extracted extract_html_blocks(std::string_view bytes, bool is_xml, const ReadLimits& limits,
                              WordBudget& words) {
  // The parsed page costs twenty to forty times its size: a page is held to
  // the size of a package's part.
  if (bytes.size() > limits.max_part_bytes)
    throw ConvertError(ConvertError::Kind::Broken,
                       "The document is too large to convert: the page is larger than " +
                           std::to_string(limits.max_part_bytes >> 20) + " MB.");
  // Without a declared charset the parser assumes Latin-1; most pages are UTF-8.
  const bool utf8 = looks_utf8(bytes);
  // Recovery mode still builds a tree from broken markup, and NONET stops the parser from fetching
  // anything. A null encoding leaves the choice to the parser.
  DocPtr doc(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                            utf8 ? "UTF-8" : nullptr,
                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                HTML_PARSE_NONET | HTML_PARSE_COMPACT));
  if (!doc) throw ConvertError(ConvertError::Kind::Broken, "The page could not be read");
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) throw ConvertError(ConvertError::Kind::Empty, "The page has no content");

  Extracted out;
  out.language = attr(root, "lang");
  if (out.language.empty()) out.language = attr(root, "xml:lang");
  if (!is_xml) {
    std::vector<const xmlNode*> metas;
    find_all(root, "meta", metas);
    for (const auto* m : metas) {
      // A later og:title replaces an earlier one; the <title> element is consulted only if the
      // outcome is empty.
      if (attr(m, "property") == "og:title") out.title = normalize_space(attr(m, "content"));
    }
    if (out.title.empty()) {
      if (const xmlNode* t = find_first(root, "title")) out.title = node_text(t);
    }
  }

  // The main text: the largest <article>, else <main>, else the body.
  const xmlNode* main = nullptr;
  std::vector<const xmlNode*> candidates;
  find_all(root, "article", candidates);
  // <main> is tried only when there is no <article> at all; short articles lead to the body
  // instead.
  if (candidates.empty()) find_all(root, "main", candidates);
  std::size_t best = 0;
  for (const auto* c : candidates) {
    const std::size_t size = text_size(c);
    // The strict comparison keeps the first of equals, so an outer article wins over a nested one
    // that holds all its text.
    if (size > best) {
      best = size;
      main = c;
    }
  }
  // Under 200 bytes, the best candidate is taken for a teaser or an empty shell, and the whole
  // page is read with its headers and footers skipped.
  const bool whole_page = main == nullptr || best < 200;
  if (whole_page) main = find_first(root, "body");
  if (main == nullptr) main = root;

  Walker walker(out, words, whole_page);
  walker.walk(main->children);
  // Text after the last block boundary is still in the buffer and would be lost without this.
  walker.flush();
  return out;
}

Document read_html(const Source& source) {
  WordBudget words(source.limits.max_words);
  return document_from(extract_html_blocks(source.bytes, false, source.limits, words),
                       source.limits);
}

}  // namespace sonvera::convert::detail
