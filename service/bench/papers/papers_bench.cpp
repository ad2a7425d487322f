// How papers are read: real articles that Debian's documentation packages
// ship with their LaTeX source. Prints figures; asserts nothing.
//   papers_bench LABEL=PAPER.pdf...  (the source is PAPER.tex beside it, with
//                                     the files it reads in)
//   PAPERS_WHY=1 papers_bench …      (also lists every counted fault on stderr)
//
// The truth is the paper itself, never the reader under test: the printed
// lines come from poppler's word boxes by the bench's own rule (words on one
// baseline, split at gaps wider than the type is high), and each line is
// placed in the source (which paragraph of running text, heading, caption,
// footnote, front matter) and in what is heard, by votes of its word
// triples. Figures:
//   order     of consecutive lines of running text (source order), the share
//             heard one right after the other
//   spliced   lines of running text heard inside another paragraph, between
//             two of its consecutive lines
//   furn      anything else heard there: captions, footnotes, table cells,
//             running heads, page numbers, front matter ("Formula 3." and the
//             like are announcements, not furniture)
//   lost      lines of running text not heard at all
//   recall    source headings (abstract, sections down to run-in paragraphs,
//             acknowledgments, appendices) found in order among chapter titles
//   refs      "yes" when the printed reference list is a chapter of its own,
//             titled as printed, after the body and before any appendix,
//             holding nine in ten of the reference lines heard; "-" when the
//             paper sets no reference list
//   refmin    minutes of reference lines heard in other chapters
//   reford    consecutive reference lines (printed order) heard one after the other
//   garbled   words said (as the speech engine is given them) holding a
//             glyph it cannot say as part of a word (math signs, arrows,
//             markup, private glyphs, daggers), or in runs of single letters,
//             per hundred words said
//   title     the item's title is the source's \title
//   authors   authors heard exactly once, of all
//   junk      words heard from front matter and page furniture anywhere:
//             affiliations, e-mail, ORCID/DOI, dates, copyright and
//             permission blocks, running heads
#include <poppler/cpp/poppler-global.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "convert/convert.hpp"
#include "pdf_lines.hpp"
#include "tex_source.hpp"

using namespace sonvera::convert;
using papers::Kind;
using papers::PrintedLine;
using papers::word_key;

namespace {

const bool kWhy = std::getenv("PAPERS_WHY") != nullptr;
constexpr long kFarApart = 250;  // heard words

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Word triples of a key stream → where they start. Empty keys (the breaks)
// never take part in a triple.
class TripleIndex {
 public:
  explicit TripleIndex(const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i + 2 < keys.size(); ++i) {
      if (keys[i].empty() || keys[i + 1].empty() || keys[i + 2].empty()) continue;
      at_[keys[i] + ' ' + keys[i + 1] + ' ' + keys[i + 2]].push_back(static_cast<long>(i));
    }
  }

  struct Found {
    long start;  // where the line's first key would stand
    long hit;    // a position the line's words really match
  };

  // Where a printed line stands: the start most of its triples agree on,
  // two at least. Only triples found once in the text vote.
  std::optional<Found> locate(const std::vector<std::string>& keys) const {
    if (keys.size() < 3) return std::nullopt;
    std::map<long, std::pair<int, long>> votes;  // start → (votes, a hit)
    int triples = 0;
    for (std::size_t i = 0; i + 2 < keys.size(); ++i) {
      ++triples;
      const auto it = at_.find(keys[i] + ' ' + keys[i + 1] + ' ' + keys[i + 2]);
      if (it == at_.end() || it->second.size() != 1) continue;
      for (long p : it->second) {
        auto& v = votes[p - static_cast<long>(i)];
        if (v.first++ == 0) v.second = p;
      }
    }
    long best = -1, best_hit = 0;
    int top = 0, second = 0;
    for (const auto& [start, v] : votes) {
      if (v.first > top) {
        second = top;
        top = v.first;
        best = start;
        best_hit = v.second;
      } else if (v.first > second) {
        second = v.first;
      }
    }
    if (top < 2 || top == second || top * 3 < triples) return std::nullopt;
    return Found{best, best_hit};
  }

 private:
  std::unordered_map<std::string, std::vector<long>> at_;
};

// What is heard, as one stream of word keys: each chapter's title, then its
// paragraphs.
struct Heard {
  std::vector<std::string> keys;
  std::vector<std::string> text;
  std::vector<int> chapter;
  std::vector<std::string> chapter_titles;
  std::size_t words = 0;  // paragraph words, titles not counted
};

Heard heard_of(const Document& doc) {
  Heard h;
  int c = 0;
  for (const auto* ch : flatten_chapters(doc)) {
    h.chapter_titles.push_back(ch->title);
    std::istringstream in{ch->title};
    for (std::string w; in >> w;) {
      if (auto k = word_key(w); !k.empty()) {
        h.keys.push_back(std::move(k));
        h.text.push_back(w);
        h.chapter.push_back(c);
      }
    }
    h.keys.emplace_back();  // a title never runs into the text
    h.text.emplace_back();
    h.chapter.push_back(c);
    for (const auto& p : ch->paragraphs)
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) {
          ++h.words;
          const std::size_t before = h.keys.size();
          papers::push_key(h.keys, word_key(w.text));
          h.text.resize(h.keys.size(), w.text);
          h.chapter.resize(h.keys.size(), c);
          if (h.keys.size() < before) h.text.back() = "LaTeX";
        }
    ++c;
  }
  return h;
}

std::string folded_key(std::string key) {
  if (key == "acknowledgements" || key == "acknowledgment" || key == "acknowledgement")
    key = "acknowledgments";
  return key;
}

// A word that may be a title's label: "2.1", "A", "B.1", "IV.", "Appendix",
// "Section".
bool label_like(const std::string& w) {
  const std::string k = word_key(w);
  if (k.empty()) return true;
  if (std::all_of(k.begin(), k.end(), [](char c) { return std::isdigit(c) != 0; })) return true;
  if (k == "appendix" || k == "section" || k == "chapter") return true;
  std::string letters;
  for (char c : w)
    if (std::isalnum(static_cast<unsigned char>(c))) letters.push_back(c);
  if (letters.size() == 1 && std::isupper(static_cast<unsigned char>(letters[0]))) return true;
  // A paragraph's label: "a.", "b)".
  if (letters.size() == 1 && w.size() == 2 && (w.back() == '.' || w.back() == ')')) return true;
  if (!letters.empty() && std::isupper(static_cast<unsigned char>(letters[0])) &&
      std::all_of(letters.begin() + 1, letters.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
      w.find('.') != std::string::npos)
    return true;
  return letters.size() <= 4 && std::all_of(letters.begin(), letters.end(), [](char c) {
           return std::string_view("IVX").find(c) != std::string_view::npos;
         });
}

// A title's keys with none, one, two … of its leading label-like words
// left out: "2.1 Method" → "21method", "method"; "Appendix B: A Note" →
// "appendixbanote", "banote", "anote", "note"; the source's own key is one
// of them whichever of those words are labels and which are words of the
// title ("A", "Section").
std::vector<std::string> title_keys(const std::string& title) {
  std::istringstream in{title};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  std::vector<std::string> out;
  for (std::size_t skip = 0; skip < words.size(); ++skip) {
    std::string key;
    for (std::size_t i = skip; i < words.size(); ++i) key += word_key(words[i]);
    if (!key.empty()) out.push_back(folded_key(std::move(key)));
    if (!label_like(words[skip])) break;
  }
  return out;
}

// A title without its label: "2.1 Method" → "method", "Appendix A Proofs" →
// "proofs", "ACKNOWLEDGEMENTS" → "acknowledgments".
std::string bare_key(const std::string& title) {
  const auto keys = title_keys(title);
  return keys.empty() ? std::string() : keys.back();
}

bool references_title(const std::string& key) {
  return key == "references" || key == "bibliography" || key == "referencesandnotes" ||
         key == "literaturecited" || key == "workscited" || key == "reference";
}

// A code point the speech engine says as part of a word, or passes over as
// punctuation: letters (Latin, Greek, Cyrillic, with their marks), digits,
// common punctuation, brackets,
// quotes, dashes and daggers. Anything else (math signs, arrows, markup such
// as "\\", "{", "*", "#") it names glyph by glyph or drops unpredictably.
bool sayable(std::uint32_t cp) {
  if (cp < 0x80)
    return std::isalnum(static_cast<int>(cp)) ||
           std::string_view(" .,;:!?'\"()[]-/%&+=<>@").find(static_cast<char>(cp)) !=
               std::string_view::npos;
  return (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x300 && cp <= 0x52F) ||
         (cp >= 0x1E00 && cp <= 0x1FFF) || (cp >= 0x2010 && cp <= 0x2027) || cp == 0xA0 ||
         cp == 0xB0 || cp == 0xA7 || cp == 0xB7;
}

bool garbled_word(const std::string& w) {
  for (std::size_t i = 0; i < w.size();) {
    const auto c = static_cast<unsigned char>(w[i]);
    const std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len && i + k < w.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(w[i + k]) & 0x3F);
    if (!sayable(cp)) return true;
    i += len;
  }
  return false;
}

struct Figures {
  int pages = 0;
  bool two_columns = false;
  std::size_t body = 0, pairs = 0, in_order = 0, spliced = 0, furniture = 0, lost = 0;
  double recall = -1;
  bool has_references = false;
  bool refs_own = false;
  double ref_minutes = 0;
  std::size_t ref_pairs = 0, ref_in_order = 0;
  std::size_t garbled = 0, words = 0;
  bool title = false;
  std::size_t authors = 0, authors_once = 0;
  std::size_t junk = 0;
};

// One printed line with where it stands in the source and in what is heard.
struct Placed {
  const PrintedLine* line;
  std::optional<TripleIndex::Found> src, heard;
  Kind kind = Kind::Break;  // unknown when not in the source
  int para = -1;
  bool appendix = false;
  bool furniture = false;  // running head, page number, front-matter pattern
};

// Lines repeated at one height on two pages or more (running heads and
// feet), page numbers, and the patterns of front matter the source does not
// hold (the class prints them from settings).
void mark_furniture(std::vector<Placed>& placed) {
  std::map<std::string, std::vector<std::pair<int, double>>> seen;
  const auto digitless = [](const PrintedLine& l) {
    std::string k;
    for (const auto& w : l.keys)
      for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) k.push_back(c);
    return k;
  };
  for (const auto& p : placed) seen[digitless(*p.line)].emplace_back(p.line->page, p.line->top);
  for (auto& p : placed) {
    const PrintedLine& l = *p.line;
    const std::string k = digitless(l);
    std::set<int> pages;
    for (const auto& [page, top] : seen[k])
      if (std::fabs(top - l.top) < 4) pages.insert(page);
    if (k.size() >= 4 && pages.size() >= 2 && !p.src) p.furniture = true;
    std::string lower;
    for (char c : l.text()) lower.push_back(static_cast<char>(std::tolower(c)));
    static constexpr std::string_view kMarks[] = {"@",
                                                  "orcid",
                                                  "doi:",
                                                  "doi.org",
                                                  "\xC2\xA9",
                                                  "copyright",
                                                  "permission to make",
                                                  "received",
                                                  "accepted",
                                                  "reference format",
                                                  "isbn",
                                                  "issn"};
    if (!p.src || p.kind == Kind::Front)
      for (auto m : kMarks)
        if (lower.find(m) != std::string::npos) p.furniture = true;
    if (p.kind == Kind::Front) p.furniture = true;
  }
}

Figures measure(const std::string& pdf_bytes, const std::string& tex, const std::string& name,
                const papers::TexLoader& load) {
  Figures f;
  const papers::TexSource src = papers::read_tex(tex, load);
  std::vector<std::string> src_keys;
  src_keys.reserve(src.tokens.size());
  for (const auto& t : src.tokens) src_keys.push_back(t.key);
  const TripleIndex src_index(src_keys);

  const auto pages = papers::printed_pages(pdf_bytes);
  f.pages = static_cast<int>(pages.size());
  const Document doc = extract_document(pdf_bytes, "application/pdf", name);
  const Heard heard = heard_of(doc);
  const TripleIndex heard_index(heard.keys);

  std::vector<Placed> placed;
  std::size_t right_starts = 0, left_starts = 0;
  for (const auto& page : pages)
    for (const auto& l : page.lines) {
      Placed p{&l, src_index.locate(l.keys), heard_index.locate(l.keys)};
      if (p.src) {
        const auto& t = src.tokens[static_cast<std::size_t>(p.src->hit)];
        p.kind = t.kind;
        p.para = t.para;
        p.appendix = t.appendix;
      }
      if (l.keys.size() >= 4) {
        if (l.left > page.width * 0.5 - 5)
          ++right_starts;
        else
          ++left_starts;
      }
      placed.push_back(std::move(p));
    }
  f.two_columns = right_starts * 4 > left_starts;
  mark_furniture(placed);

  // Running text in source order, and in heard order.
  std::vector<const Placed*> body;
  for (const auto& p : placed)
    if (p.kind == Kind::Body && !p.appendix && !p.furniture) body.push_back(&p);
  for (const auto& p : placed)
    if (p.kind == Kind::Body && p.appendix && !p.furniture) body.push_back(&p);
  std::stable_sort(body.begin(), body.end(),
                   [](const Placed* a, const Placed* b) { return a->src->start < b->src->start; });
  f.body = body.size();
  std::vector<const Placed*> heard_body;
  for (const auto* p : body) {
    if (p->heard)
      heard_body.push_back(p);
    else {
      ++f.lost;
      if (kWhy) std::fprintf(stderr, "lost p%d: %s\n", p->line->page, p->line->text().c_str());
    }
  }
  std::stable_sort(heard_body.begin(), heard_body.end(), [](const Placed* a, const Placed* b) {
    return a->heard->start < b->heard->start;
  });
  std::map<const Placed*, const Placed*> next_heard;
  for (std::size_t i = 0; i + 1 < heard_body.size(); ++i)
    next_heard[heard_body[i]] = heard_body[i + 1];

  std::vector<const Placed*> heard_any;  // every line found in what is heard
  for (const auto& p : placed)
    if (p.heard) heard_any.push_back(&p);
  std::stable_sort(heard_any.begin(), heard_any.end(), [](const Placed* a, const Placed* b) {
    return a->heard->start < b->heard->start;
  });

  // Printed after `a` and before `b` in their columns (the same column, or
  // the rest of a's and the start of b's).
  const auto column_of = [&](const PrintedLine& l) {
    return f.two_columns && l.left > pages[static_cast<std::size_t>(l.page - 1)].width * 0.5 - 5;
  };
  const auto printed_between = [&](const PrintedLine& a, const PrintedLine& b,
                                   const PrintedLine& c) {
    const bool after_a = c.page == a.page && column_of(c) == column_of(a) && c.top > a.top;
    const bool before_b = c.page == b.page && column_of(c) == column_of(b) && c.top < b.top;
    if (a.page == b.page && column_of(a) == column_of(b)) return after_a && before_b;
    return after_a || before_b;
  };
  std::set<const Placed*> spliced, furniture;
  std::size_t stray = 0;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    const Placed* a = body[i];
    const Placed* b = body[i + 1];
    if (!a->heard || !b->heard) continue;
    // Lines that follow each other in the source are printed on one page or
    // the next; else the text stands twice (an annex the source does not
    // hold repeats it) and the pair says nothing.
    if (b->line->page < a->line->page || b->line->page > a->line->page + 2) continue;
    ++f.pairs;
    const bool next = next_heard.contains(a) && next_heard[a] == b;
    if (next) ++f.in_order;
    if (!next && kWhy)
      std::fprintf(stderr, "order p%d→p%d: %s | %s\n", a->line->page, b->line->page,
                   a->line->text().c_str(), b->line->text().c_str());
    if (a->para != b->para || b->heard->start < a->heard->start) continue;
    const long from = a->heard->start + static_cast<long>(a->line->keys.size());
    const long to = b->heard->start;
    // Hundreds of words apart the line was heard elsewhere (or its words
    // stand twice); that is an order fault, not a splice of everything between.
    if (to <= from || to - from > kFarApart) continue;
    bool found = false;
    for (const auto* c : heard_any) {
      if (c->heard->start < from || c->heard->start >= to || c == a || c == b) continue;
      found = true;
      // Unplaced lines printed between the two are text the source spells
      // with macros or math.
      if (!c->src && !c->furniture && printed_between(*a->line, *b->line, *c->line)) continue;
      if (c->kind == Kind::Body && !c->furniture) {
        if (spliced.insert(c).second && kWhy)
          std::fprintf(stderr, "spliced p%d into \"%s\": %s\n", c->line->page,
                       a->line->text().c_str(), c->line->text().c_str());
      } else if (furniture.insert(c).second && kWhy) {
        std::fprintf(stderr, "furniture p%d after \"%s\": %s\n", c->line->page,
                     a->line->text().c_str(), c->line->text().c_str());
      }
    }
    if (found) continue;
    // Words that belong to no printed line of three words or more.
    std::string words;
    for (long k = from; k < to; ++k) words += heard.text[static_cast<std::size_t>(k)] + " ";
    const std::string k0 = heard.keys[static_cast<std::size_t>(from)];
    const bool announced = k0 == "formula" || k0 == "formulas" || k0 == "code" || k0 == "table" ||
                           k0 == "figure" || k0 == "equation";
    // Or words of short or unplaced lines printed between the two.
    std::set<std::string> printed_keys;
    for (const auto& p : placed)
      if (!p.src && !p.furniture && printed_between(*a->line, *b->line, *p.line))
        printed_keys.insert(p.line->keys.begin(), p.line->keys.end());
    std::size_t known = 0;
    for (long k = from; k < to; ++k)
      known += printed_keys.contains(heard.keys[static_cast<std::size_t>(k)]) ? 1 : 0;
    const bool printed_there = known * 10 >= static_cast<std::size_t>(to - from) * 7;
    if (!announced && !printed_there && to - from > 1) {
      ++stray;
      if (kWhy)
        std::fprintf(stderr, "stray p%d after \"%s\": %s\n", a->line->page, a->line->text().c_str(),
                     words.c_str());
    }
  }
  f.spliced = spliced.size();
  f.furniture = furniture.size() + stray;

  std::set<const Placed*> reference_lines;  // the printed list, furniture in it included

  // Headings in order among the chapter titles.
  {
    std::vector<std::vector<std::string>> titles;
    for (const auto& t : heard.chapter_titles) titles.push_back(title_keys(t));
    std::size_t found = 0, cursor = 0;
    for (const auto& h : src.headings) {
      bool hit = false;
      // A title printed with math or a note's mark after its words
      // ("more on math: u·ω = 0") begins with the source's words.
      const std::string want = folded_key(h.key);
      const auto same = [&](const std::vector<std::string>& keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& t) {
          return t == want || (want.size() >= 6 && t.starts_with(want));
        });
      };
      for (std::size_t i = cursor; i < titles.size(); ++i)
        if (same(titles[i])) {
          hit = true;
          cursor = i + 1;
          break;
        }
      if (hit)
        ++found;
      else if (kWhy)
        std::fprintf(stderr, "missed heading: %s\n", h.key.c_str());
    }
    if (!src.headings.empty())
      f.recall = static_cast<double>(found) / static_cast<double>(src.headings.size());
  }

  // The printed reference list: after its heading, in printed order (page,
  // column, height), up to an appendix heading. A paper that sets none (a
  // class's manual writing about reference lists) has none to judge.
  f.has_references = src.sets_references;
  if (f.has_references) {
    std::vector<const Placed*> printed;
    for (const auto& p : placed) printed.push_back(&p);
    const auto column = [&](const Placed* p) {
      const auto& page = pages[static_cast<std::size_t>(p->line->page - 1)];
      return f.two_columns && p->line->left > page.width * 0.5 - 5 ? 1 : 0;
    };
    std::stable_sort(printed.begin(), printed.end(), [&](const Placed* a, const Placed* b) {
      if (a->line->page != b->line->page) return a->line->page < b->line->page;
      if (column(a) != column(b)) return column(a) < column(b);
      return a->line->top < b->line->top;
    });
    std::set<std::string> appendix_heads;
    for (const auto& h : src.headings)
      if (h.appendix) appendix_heads.insert(h.key);
    std::ptrdiff_t head = -1;
    std::string head_key;
    // The last such heading that a list follows, not running text (a
    // subsection "References" of a style guide).
    for (std::size_t i = 0; i < printed.size(); ++i) {
      const std::string k = bare_key(printed[i]->line->text());
      if (!references_title(k) || printed[i]->line->keys.size() > 3) continue;
      std::size_t j = i + 1;
      while (j < printed.size() && printed[j]->line->keys.size() < 3) ++j;
      if (j < printed.size() && printed[j]->src &&
          (printed[j]->kind == Kind::Body || printed[j]->kind == Kind::Heading))
        continue;
      head = static_cast<std::ptrdiff_t>(i);
      head_key = k;
    }
    // Some classes print the list under a rule, without a heading: it starts
    // at the first "[1]" or "1." after the last line of running text.
    if (head < 0) {
      std::ptrdiff_t last_body = -1;
      for (std::size_t i = 0; i < printed.size(); ++i)
        if (printed[i]->src && printed[i]->kind == Kind::Body && !printed[i]->appendix)
          last_body = static_cast<std::ptrdiff_t>(i);
      for (std::size_t i = static_cast<std::size_t>(last_body + 1); i < printed.size(); ++i) {
        const auto& w = printed[i]->line->words;
        if (!w.empty() && (w.front() == "[1]" || w.front() == "1." || w.front() == "(1)")) {
          head = static_cast<std::ptrdiff_t>(i) - 1;
          break;
        }
      }
    }
    // A list set at the foot of the columns goes on under the appendix that
    // interrupts it, at its next label in turn ("[12]" after "[11]").
    const auto label = [](const PrintedLine& l) {
      const std::string& w = l.words.front();
      if (w.size() < 3 || w.front() != '[' || w.back() != ']') return -1;
      const std::string n = w.substr(1, w.size() - 2);
      if (n.size() > 3 || !std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit(c); }))
        return -1;
      return std::stoi(n);
    };
    std::vector<const Placed*> refs;
    int last_label = -1;
    double list_size = 0;  // the type of its entries
    bool interrupted = false;
    for (std::size_t i = static_cast<std::size_t>(head + 1); head >= 0 && i < printed.size(); ++i) {
      const Placed* p = printed[i];
      const int n = label(*p->line);
      if (interrupted &&
          (last_label < 0 || n != last_label + 1 || std::fabs(p->line->size - list_size) > 0.3))
        continue;
      interrupted = false;
      if (n > 0) last_label = n;
      if (list_size == 0 && p->line->keys.size() >= 3) list_size = p->line->size;
      const auto keys = title_keys(p->line->text());
      if (std::any_of(keys.begin(), keys.end(),
                      [&](const std::string& k) { return appendix_heads.contains(k); }) ||
          (p->src && p->kind == Kind::Heading)) {
        interrupted = true;
        continue;
      }
      // A float the class sets on the last page, after the list.
      static const std::set<std::string> kFloats = {"figure", "fig", "table"};
      if (p->line->words.size() >= 2 && kFloats.contains(word_key(p->line->words[0])) &&
          !p->line->words[1].empty() &&
          std::isdigit(static_cast<unsigned char>(p->line->words[1][0])))
        continue;
      reference_lines.insert(p);
      if (p->furniture || p->line->keys.size() < 3 || (p->src && p->kind != Kind::Bib)) continue;
      refs.push_back(p);
    }
    // The chapter titled as the printed heading (of several so titled, the
    // one holding most of the list: a style guide's subsection "References"
    // is no list), and where body text ends.
    std::map<int, std::size_t> refs_in;
    for (const auto* p : refs)
      if (p->heard) ++refs_in[heard.chapter[static_cast<std::size_t>(p->heard->hit)]];
    std::optional<int> ref_chapter;
    for (std::size_t c = 0; c < heard.chapter_titles.size(); ++c) {
      const std::string k = bare_key(heard.chapter_titles[c]);
      const auto n = static_cast<int>(c);
      if ((head_key.empty() ? references_title(k) : k == head_key) &&
          (!ref_chapter || refs_in[n] >= refs_in[*ref_chapter]))
        ref_chapter = n;
    }
    int last_body = -1, first_appendix = 1 << 30;
    for (const auto* p : body) {
      // A printed entry whose words the running text also says is no body line.
      if (!p->heard || reference_lines.contains(p)) continue;
      const int c = heard.chapter[static_cast<std::size_t>(p->heard->hit)];
      if (p->appendix)
        first_appendix = std::min(first_appendix, c);
      else
        last_body = std::max(last_body, c);
    }
    std::size_t in_chapter = 0, heard_refs = 0, elsewhere_words = 0;
    for (const auto* p : refs) {
      if (!p->heard) continue;
      ++heard_refs;
      const int c = heard.chapter[static_cast<std::size_t>(p->heard->hit)];
      if (ref_chapter && c == *ref_chapter) {
        ++in_chapter;
      } else {
        elsewhere_words += p->line->keys.size();
        if (kWhy)
          std::fprintf(stderr, "reference outside its chapter p%d (in \"%s\"): %s\n", p->line->page,
                       heard.chapter_titles[static_cast<std::size_t>(c)].c_str(),
                       p->line->text().c_str());
      }
    }
    f.ref_minutes = static_cast<double>(elsewhere_words) / sonvera::model::kWordsPerMinute;
    f.refs_own = ref_chapter && heard_refs > 0 && in_chapter * 10 >= heard_refs * 9 &&
                 *ref_chapter > last_body && *ref_chapter < first_appendix;
    if (kWhy)
      std::fprintf(stderr, "references: heading %s, %zu lines, %zu heard, %zu in its chapter\n",
                   head >= 0 ? "found" : "not found", refs.size(), heard_refs, in_chapter);
    std::vector<const Placed*> heard_refs_order;
    for (const auto* p : refs)
      if (p->heard) heard_refs_order.push_back(p);
    std::stable_sort(
        heard_refs_order.begin(), heard_refs_order.end(),
        [](const Placed* a, const Placed* b) { return a->heard->start < b->heard->start; });
    std::map<const Placed*, const Placed*> next_ref;
    for (std::size_t i = 0; i + 1 < heard_refs_order.size(); ++i)
      next_ref[heard_refs_order[i]] = heard_refs_order[i + 1];
    for (std::size_t i = 0; i + 1 < refs.size(); ++i) {
      if (!refs[i]->heard || !refs[i + 1]->heard) continue;
      ++f.ref_pairs;
      if (next_ref.contains(refs[i]) && next_ref[refs[i]] == refs[i + 1]) ++f.ref_in_order;
    }
  }

  // Garbled words, front matter heard, title and authors.
  {
    std::size_t run = 0, letters = 0;
    bool counted = false;
    for (const auto* ch : flatten_chapters(doc))
      for (const auto& p : ch->paragraphs)
        for (const auto& s : p.sentences)
          for (std::size_t i = 0; i < s.words.size(); ++i) {
            const auto& w = s.words[i];
            const std::string spoken = spoken_word(w.text, i + 1 == s.words.size());
            if (spoken.empty()) continue;  // shown, not said (a citation mark)
            ++f.words;
            std::size_t n = 0;
            std::string k;
            std::istringstream parts{spoken};
            for (std::string part; parts >> part;) {
              ++n;
              k = word_key(part);
            }
            if (n == 1 && k.size() == 1) {
              ++run;
              if (std::isalpha(static_cast<unsigned char>(k[0]))) ++letters;
            } else {
              run = letters = 0;
              counted = false;
            }
            const bool in_run = run >= 3 && letters > 0;
            if (garbled_word(spoken) || in_run) {
              f.garbled += in_run && !counted ? run : 1;
              counted = counted || in_run;
              if (kWhy)
                std::fprintf(stderr, "garbled p%d: %s (said \"%s\")\n", w.page, w.text.c_str(),
                             spoken.c_str());
            }
          }
    for (const auto& p : placed)
      if (p.furniture && p.heard && !reference_lines.contains(&p)) {
        f.junk += p.line->keys.size();
        if (kWhy) std::fprintf(stderr, "junk p%d: %s\n", p.line->page, p.line->text().c_str());
      }
    f.title = !src.title_key.empty() && word_key(doc.title) == src.title_key;
    std::string all = " ";
    for (const auto& k : heard.keys) all += k + " ";
    for (const auto& a : src.author_keys) {
      if (a.empty()) continue;
      ++f.authors;
      std::size_t n = 0;
      for (std::size_t at = all.find(" " + a + " "); at != std::string::npos;
           at = all.find(" " + a + " ", at + 1))
        ++n;
      if (n == 1) ++f.authors_once;
      if (n != 1 && kWhy) std::fprintf(stderr, "author heard %zu times: %s\n", n, a.c_str());
    }
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  std::printf("%-8s %-26s %5s %4s %5s %6s %7s %5s %5s %6s %4s %6s %6s %7s %5s %7s %5s\n", "set",
              "paper", "pages", "cols", "lines", "order", "spliced", "furn", "lost", "recall",
              "refs", "refmin", "reford", "garbled", "title", "authors", "junk");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const std::string label = eq == std::string::npos ? "" : arg.substr(0, eq);
    const std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    // Papers sit in folders named after their class and file ("acmart-sample-sigconf").
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (dir.size() > 1)
      name =
          dir.substr(0, dir.size() - 1).substr(dir.find_last_of('/', dir.size() - 2) + 1) + ".pdf";
    const std::string tex_path = path.substr(0, path.size() - 4) + ".tex";
    if (kWhy) std::fprintf(stderr, "=== %s\n", name.c_str());
    Figures f;
    try {
      f = measure(read_file(path), read_file(tex_path), name,
                  [&](const std::string& file) { return read_file(dir + file); });
    } catch (const std::exception& e) {
      std::printf("%-8s %-26s failed: %s\n", label.c_str(), name.c_str(), e.what());
      continue;
    }
    if (name.size() > 4) name.resize(name.size() - 4);
    const auto ratio = [](std::size_t a, std::size_t b) {
      return b == 0 ? std::string("-") : std::to_string(static_cast<double>(a) / b).substr(0, 4);
    };
    char recall[16] = "-", refmin[16], garbled[16], authors[16];
    if (f.recall >= 0) std::snprintf(recall, sizeof recall, "%.2f", f.recall);
    std::snprintf(refmin, sizeof refmin, "%.1f", f.ref_minutes);
    if (!f.has_references) std::snprintf(refmin, sizeof refmin, "-");
    std::snprintf(garbled, sizeof garbled, "%.2f%%",
                  f.words == 0 ? 0.0 : 100.0 * static_cast<double>(f.garbled) / f.words);
    std::snprintf(authors, sizeof authors, "%zu/%zu", f.authors_once, f.authors);
    std::printf("%-8s %-26s %5d %4d %5zu %6s %7zu %5zu %5zu %6s %4s %6s %6s %7s %5s %7s %5zu\n",
                label.c_str(), name.c_str(), f.pages, f.two_columns ? 2 : 1, f.body,
                ratio(f.in_order, f.pairs).c_str(), f.spliced, f.furniture, f.lost, recall,
                !f.has_references ? "-"
                : f.refs_own      ? "yes"
                                  : "no",
                refmin, ratio(f.ref_in_order, f.ref_pairs).c_str(), garbled, f.title ? "yes" : "no",
                authors, f.junk);
  }
  return 0;
}
