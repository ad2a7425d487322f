// Word documents (DOCX): a ZIP archive of XML parts; the body's paragraphs
// with their heading styles, the title from the document's properties.
#include <libxml/tree.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/readers/package/package.hpp"
#include "convert/readers/reader.hpp"
#include "convert/readers/xml_tree.hpp"
#include "convert/readers/zip_reader.hpp"
#include "convert/reading/reading_rules.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

using xml::attr;
using xml::content;
using xml::DocPtr;
using xml::each_element;
using xml::is;

// Fields open around the current run. A table-of-contents field's result
// (its entries, often over many paragraphs) is not read.
class Fields {
 public:
  void begin() { open_.emplace_back(); }
  // An instruction may be split over several runs, so the pieces are joined on the innermost open
  // field until separate judges them.
  void instruction(std::string_view text) {
    if (!open_.empty()) open_.back().instruction += text;
  }
  // The field's result follows: hidden when the field is a table of contents.
  void separate() {
    // A repeated separator on a field already marked must not count it twice, since end takes it
    // off only once.
    if (open_.empty() || open_.back().contents) return;
    open_.back().contents = is_contents(open_.back().instruction);
    if (open_.back().contents) ++contents_open_;
  }
  void end() {
    if (open_.empty()) return;
    if (open_.back().contents) --contents_open_;
    open_.pop_back();
  }
  // Counted, not searched: a document may leave thousands of fields open.
  bool hiding() const { return contents_open_ > 0; }

  static bool is_contents(std::string_view instruction) {
    while (!instruction.empty() && instruction.front() == ' ') instruction.remove_prefix(1);
    // TOC alone or followed by a space or backslash matches; TOCX and Toc do not. The size test
    // comes before the look at index 3, which a three-letter instruction lacks.
    return instruction.size() >= 3 &&
           (instruction.substr(0, 3) == "TOC" || instruction.substr(0, 3) == "toc") &&
           (instruction.size() == 3 || instruction[3] == ' ' || instruction[3] == '\\');
  }

 private:
  struct Open {
    std::string instruction;
    bool contents = false;
  };
  std::vector<Open> open_;
  // Equals the number of entries in open_ with the contents flag set; being unsigned, it would
  // wrap if lowered too often and hide all later text.
  std::size_t contents_open_ = 0;
};

// Walks n and its following siblings, appending visible text to out and descending into elements
// it has no rule for, such as runs. The field state outlives the call, because a field may begin
// in one paragraph and end in another.
void run_text(const xmlNode* n, std::string& out, Fields& fields) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (is(n, "fldChar")) {
      const std::string type = attr(n, "fldCharType");
      if (type == "begin")
        fields.begin();
      else if (type == "separate")
        fields.separate();
      else if (type == "end")
        fields.end();
    } else if (is(n, "instrText")) {
      fields.instruction(content(n));
    } else if (is(n, "fldSimple")) {
      // This form carries its instruction as an attribute and its result as children, so it needs
      // no entry in fields.
      if (!Fields::is_contents(attr(n, "instr"))) run_text(n->children, out, fields);
    } else if (is(n, "t")) {
      if (fields.hiding()) continue;
      xmlChar* v = xmlNodeGetContent(n);
      if (v != nullptr) out += reinterpret_cast<const char*>(v);
      xmlFree(v);
    } else if (is(n, "tab") || is(n, "br") || is(n, "cr")) {
      if (!fields.hiding()) out += ' ';
    } else if (is(n, "noBreakHyphen")) {
      if (!fields.hiding()) out += '-';
    } else if (is(n, "del") || is(n, "pPr") || is(n, "rPr")) {
      // deleted revisions and formatting are not part of the visible text
    } else {
      run_text(n->children, out, fields);
    }
  }
}

// A content control holding a table of contents ("Table of Contents" gallery).
bool is_contents_block(const xmlNode* sdt) {
  bool found = false;
  for (const xmlNode* c = sdt->children; c != nullptr; c = c->next) {
    // Only the control's own properties are looked at, so a contents block nested deeper does not
    // hide the whole control.
    if (!is(c, "sdtPr")) continue;
    each_element(c->children, [&](const xmlNode* q) {
      if (is(q, "docPartGallery") && attr(q, "val").find("Contents") != std::string::npos)
        found = true;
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

// Returns 1 to 6 for a heading, 0 for body text or a title. Properties are tried in document order
// and the first that decides wins; a style without a usable number leaves the choice to an outline
// level after it.
int docx_heading_level(const xmlNode* p, bool& is_title) {
  is_title = false;
  for (const xmlNode* c = p->children; c != nullptr; c = c->next) {
    if (!is(c, "pPr")) continue;
    for (const xmlNode* q = c->children; q != nullptr; q = q->next) {
      if (is(q, "pStyle")) {
        const std::string v = lower_ascii(attr(q, "val"));
        if (v == "title") {
          is_title = true;
          return 0;
        }
        // The word has seven letters, so eight is the least that leaves room for a digit: heading2
        // gives 2, heading alone gives none.
        if (v.rfind("heading", 0) == 0 && v.size() >= 8) {
          const char d = v.back();
          if (d >= '1' && d <= '6') return d - '0';
        }
      }
      if (is(q, "outlineLvl")) {
        const std::string v = attr(q, "val");
        // Outline levels count from 0, so 0 becomes heading 1 and 5 becomes heading 6.
        if (!v.empty() && v[0] >= '0' && v[0] <= '5') return v[0] - '0' + 1;
      }
    }
  }
  return 0;
}

}  // namespace

Document read_docx(const Source& source) {
  const std::string_view bytes = source.bytes;
  ZipReader zip(bytes, zip_budget(source.limits));
  const auto body = zip.read("word/document.xml");
  if (!body) throw ConvertError(ConvertError::Kind::Broken, "The Word document has no body");
  const DocPtr doc = xml::parse(*body, source.limits);
  if (!doc) throw ConvertError(ConvertError::Kind::Broken, "The Word document is damaged");

  Extracted out;
  read_core_properties(zip, out, source.limits);
  Fields fields;
  WordBudget words(source.limits.max_words);
  each_element(xmlDocGetRootElement(doc.get()), [&](const xmlNode* n) {
    if (is(n, "sdt") && is_contents_block(n)) return true;
    if (!is(n, "p")) return false;
    std::string text;
    // Runs before the tests that drop a paragraph, since its field marks must be followed even
    // when its text is not kept.
    run_text(n->children, text, fields);
    text = normalize_space(text);
    if (text.empty() || is_contents_style(paragraph_style(n))) return true;
    bool is_title = false;
    const int level = docx_heading_level(n, is_title);
    if (is_title) {
      // A title already set wins; this paragraph stays out of the body either way.
      if (out.title.empty()) out.title = text;
      return true;
    }
    out.add(words, {level, std::move(text), 1, {}});
    return true;
  });
  return document_from(out, source.limits);
}

}  // namespace sonvera::convert::detail
