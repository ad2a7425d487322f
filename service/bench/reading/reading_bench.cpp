// What a listener hears from real documents. Prints figures; asserts nothing.
//   reading_bench LABEL=FILE...   (LABEL says which set the document belongs to)
//   reading_bench --dump FILE     (the chapters and paragraphs as they will be read)
//   READING_WHY=1 reading_bench … (also lists every counted fault on stderr)
//
// Every figure is measured against the source itself, read here on its own
// terms (raw PDF word boxes, the outline, the HTML headings), not against the
// extractor's own decisions:
//   furniture  lines repeated at the top or bottom of many pages (numbers
//              normalised) or bare page numbers, found again in the narration
//              of the page they stand on
//   contents   narrated words on pages that are contents pages (a "contents"
//              line near the top, most lines ending in a page number), or in
//              runs of three or more paragraphs that are just heading titles,
//              unless the text introduces them as a list ("…these sections:")
//   recall     outline entries (PDF) or h1–h6 headings (HTML) found, in order,
//              among the chapter titles ("-" when the source has neither); an
//              entry or heading that names the document, and contents and
//              index entries (lists of page numbers, left out), are not chapters
//   letters    runs of three or more words of one letter or digit each
//              ("r e t u r n"), a letter among them (a list of numbers, "1, 2,
//              4 or 8 bytes", is heard as it should be)
//   hyphens    a word broken at a line end of the PDF ("narra-" / "tion") heard
//              in two pieces; in other formats any word ending in "-" followed
//              by a lower-case word
//   dehyph     (PDF) a compound broken at a line end ("real-" / "time") heard
//              without its hyphen although the document prints it with one
//              inside a line elsewhere
//   urls       (PDF) a URL broken at a line end, with a path going on or an
//              end no URL has ("-", "=", "?"), not heard as one word
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "convert/readers/pdf/pdf_layout.hpp"

using namespace sonvera::convert;

namespace {

const bool kWhy = std::getenv("READING_WHY") != nullptr;

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string utf8(const poppler::ustring& s) {
  const auto b = s.to_utf8();
  return std::string(b.begin(), b.end());
}

std::string key(std::string_view s) { return sonvera::convert::detail::letters_key(s); }

std::string no_digits(std::string s) {
  std::erase_if(s, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  return s;
}

std::vector<std::string> words_of(const std::string& s);

// Keys of a line's words without digits, empty ones dropped.
std::vector<std::string> key_words(const std::string& line) {
  std::vector<std::string> out;
  for (const auto& w : words_of(line))
    if (auto k = no_digits(key(w)); !k.empty()) out.push_back(std::move(k));
  return out;
}

std::size_t occurrences(const std::vector<std::string>& hay,
                        const std::vector<std::string>& needle) {
  if (needle.empty() || hay.size() < needle.size()) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i)
    n += std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i)) ? 1
                                                                                                : 0;
  return n;
}

// Lower case only: front matter is numbered "iv", while "D" is a letter.
bool is_roman(std::string_view s) {
  if (s.empty() || s.size() > 7) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::string_view("ivxlcdm").find(c) != std::string_view::npos;
  });
}

bool is_page_number(std::string_view s) {
  if (s.empty()) return false;
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return s.size() <= 4;
  return is_roman(s);
}

std::vector<std::string> words_of(const std::string& s) {
  std::istringstream in{s};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "Chapter 3.", "Appendix A", "2.1", "B.3" at the start of a title.
std::string bare_title(std::string_view title) {
  std::string spaced(title);
  for (std::size_t at; (at = spaced.find("\xC2\xA0")) != std::string::npos;)
    spaced.replace(at, 2, " ");
  std::istringstream in{spaced};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  std::size_t i = 0;
  const auto label = [](std::string w) {
    while (!w.empty() && (w.back() == '.' || w.back() == ':')) w.pop_back();
    if (w.empty()) return true;
    if (std::all_of(w.begin(), w.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }))
      return true;
    if (w.size() == 1 && std::isupper(static_cast<unsigned char>(w[0]))) return true;
    if (w.size() >= 3 && std::isupper(static_cast<unsigned char>(w[0])) && w[1] == '.' &&
        std::isdigit(static_cast<unsigned char>(w[2])))
      return true;
    std::string low = w;
    for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return is_roman(low) && w.size() <= 4 && std::isupper(static_cast<unsigned char>(w[0]));
  };
  while (i < words.size()) {
    std::string lw = key(words[i]);
    if (lw == "chapter" || lw == "appendix" || lw == "section" || lw == "part") {
      ++i;
      continue;
    }
    if (i + 1 < words.size() && label(words[i])) {
      ++i;
      continue;
    }
    break;
  }
  std::string out;
  for (; i < words.size(); ++i) out += words[i] + " ";
  return key(out);
}

struct Narrated {
  std::vector<const Chapter*> chapters;
  // Every narrated paragraph as its words.
  std::vector<std::vector<const Word*>> paragraphs;
};

Narrated narrated(const Document& doc) {
  Narrated n;
  n.chapters = flatten_chapters(doc);
  for (const auto* c : n.chapters) {
    for (const auto& p : c->paragraphs) {
      std::vector<const Word*> words;
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) words.push_back(&w);
      n.paragraphs.push_back(std::move(words));
    }
  }
  return n;
}

// Words i-before … i+after of a paragraph, for the READING_WHY listing.
std::string around(const std::vector<const Word*>& p, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < p.size(); ++i)
    out += (out.empty() ? "" : " ") + p[i]->text;
  return out;
}

// The one letter or digit a word holds ("r", "(x)", "2 ="), or 0.
char single_char(const std::string& word) {
  const std::string k = key(word);
  return k.size() == 1 ? k[0] : 0;
}

std::size_t letter_runs(const Narrated& n) {
  std::size_t runs = 0;
  for (const auto& p : n.paragraphs) {
    std::size_t run = 0, letters = 0;
    bool counted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const char c = single_char(p[i]->text);
      if (c == 0) {
        run = letters = 0;
        counted = false;
        continue;
      }
      ++run;
      if (std::isalpha(static_cast<unsigned char>(c))) ++letters;
      // A list of numbers ("1, 2, 4 or 8 bytes") is heard as it should be.
      if (run >= 3 && letters > 0 && !counted) {
        counted = true;
        ++runs;
        if (kWhy) {
          const std::size_t from = i + 1 - run;
          std::size_t end = i + 1;
          while (end < p.size() && single_char(p[end]->text) != 0) ++end;
          std::fprintf(stderr, "letters p%d: %s [[%s]] %s\n", p[i]->page,
                       around(p, from >= 4 ? from - 4 : 0, from).c_str(),
                       around(p, from, end).c_str(), around(p, end, end + 4).c_str());
        }
      }
    }
  }
  return runs;
}

std::size_t hyphen_breaks(const Narrated& n) {
  std::size_t breaks = 0;
  for (const auto& p : n.paragraphs) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const std::string& t = p[i]->text;
      const std::string& next = p[i + 1]->text;
      if (t.size() >= 3 && t.back() == '-' &&
          std::isalpha(static_cast<unsigned char>(t[t.size() - 2])) && !next.empty() &&
          std::islower(static_cast<unsigned char>(next[0]))) {
        ++breaks;
        if (kWhy)
          std::fprintf(stderr, "hyphen break p%d: %s %s\n", p[i]->page, t.c_str(), next.c_str());
      }
    }
  }
  return breaks;
}

// Outline or headings found in order among the chapter titles.
double recall(const std::vector<std::string>& want, const Narrated& n) {
  if (want.empty()) return -1;
  std::size_t found = 0, cursor = 0;
  for (const auto& w : want) {
    const std::string k = bare_title(w);
    if (k.empty()) {
      ++found;
      continue;
    }
    bool hit = false;
    for (std::size_t i = cursor; i < n.chapters.size(); ++i) {
      if (bare_title(n.chapters[i]->title) == k) {
        ++found;
        cursor = i + 1;
        hit = true;
        break;
      }
    }
    if (!hit && kWhy) std::fprintf(stderr, "missed chapter: %s\n", w.c_str());
  }
  return static_cast<double>(found) / static_cast<double>(want.size());
}

// Paragraphs that only repeat heading titles, three or more in a row.
std::size_t title_run_words(const std::vector<std::string>& titles, const Narrated& n) {
  std::set<std::string> keys;
  for (const auto& t : titles)
    if (const auto k = bare_title(t); k.size() >= 4) keys.insert(k);
  for (const auto* c : n.chapters)
    if (const auto k = bare_title(c->title); k.size() >= 4) keys.insert(k);
  std::size_t words = 0, run = 0, run_words = 0;
  bool introduced = false;  // the run follows "…the following sections:"
  const std::vector<const Word*>* before = nullptr;
  for (const auto& p : n.paragraphs) {
    std::string text;
    for (const auto* w : p) text += w->text + " ";
    // A trailing page number and dot leaders may follow the title.
    std::string k = bare_title(text);
    while (!k.empty() && std::isdigit(static_cast<unsigned char>(k.back()))) k.pop_back();
    const bool title = keys.count(k) > 0;
    if (!title)
      introduced = false;
    else if (before != nullptr && !before->empty() && before->back()->text.ends_with(":"))
      introduced = true;
    before = &p;
    if (title && !introduced) {
      ++run;
      run_words += p.size();
      if (run == 3)
        words += run_words;
      else if (run > 3)
        words += p.size();
      if (kWhy && run >= 3)
        std::fprintf(stderr, "title run p%d: %s\n", p.empty() ? 0 : p.front()->page, text.c_str());
    } else {
      run = 0;
      run_words = 0;
    }
  }
  return words;
}

// ------------------------------------------------------------------ PDF

struct RawLine {
  double y;
  std::string text;
};

std::vector<RawLine> raw_lines(const poppler::page& page) {
  std::map<long, std::vector<std::pair<double, std::string>>> rows;  // baseline (½ pt) → words
  for (const auto& b : page.text_list()) {
    const auto r = b.bbox();
    rows[std::lround((r.y() + r.height()) * 2)].emplace_back(r.x(), utf8(b.text()));
  }
  std::vector<RawLine> out;
  for (auto& [y, words] : rows) {
    std::sort(words.begin(), words.end());
    std::string t;
    for (const auto& w : words) t += (t.empty() ? "" : " ") + w.second;
    if (!out.empty() && std::fabs(out.back().y - y / 2.0) < 2.0) {
      out.back().text += " " + t;  // sub- and superscripts
      continue;
    }
    out.push_back({y / 2.0, t});
  }
  return out;
}

void outline(const poppler::toc_item* item, std::vector<std::string>& out) {
  for (auto* c : item->children()) {
    std::string t = utf8(c->title());
    if (!key(t).empty()) out.push_back(t);
    outline(c, out);
  }
}

struct Figures {
  std::string format;
  std::size_t words = 0, chapters = 0;
  long furniture = -1, contents = 0;
  double recall = -1;
  std::size_t letters = 0, hyphens = 0;
  long urls = -1, dehyph = -1;
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Closing marks and sentence punctuation after a word: "tion)," → "tion".
std::string trim_end(std::string w) {
  while (!w.empty() && std::string_view(").,;:'\"]>").find(w.back()) != std::string_view::npos)
    w.pop_back();
  return w;
}

bool url_like(std::string_view w) {
  return w.find("://") != std::string_view::npos || w.find("www.") != std::string_view::npos;
}

// Words that run over a line end of the page as printed, and how they are
// heard: a URL must come out whole; a compound the document also writes with
// its hyphen inside a line ("real-time") must keep that hyphen.
void line_end_breaks(const std::vector<std::vector<RawLine>>& lines, const Narrated& n,
                     Figures& f) {
  std::string heard = " ";
  std::map<int, std::string> heard_on;  // lower case, per page
  for (const auto& p : n.paragraphs)
    for (const auto* w : p) {
      heard += w->text + " ";
      heard_on[w->page] += " " + lower(w->text);
    }
  // Compounds printed inside lines, lower case.
  std::set<std::string> compounds;
  for (const auto& page : lines)
    for (const auto& l : page) {
      const auto ws = words_of(l.text);
      for (std::size_t i = 0; i + 1 < ws.size(); ++i) {
        const std::string w = lower(trim_end(ws[i]));
        const auto dash = w.find('-');
        if (dash != std::string::npos && dash > 0 && dash + 1 < w.size() &&
            std::isalpha(static_cast<unsigned char>(w[dash - 1])) &&
            std::isalpha(static_cast<unsigned char>(w[dash + 1])))
          compounds.insert(w);
      }
    }
  f.urls = 0;
  f.dehyph = 0;
  for (std::size_t p = 0; p < lines.size(); ++p) {
    for (std::size_t i = 0; i + 1 < lines[p].size(); ++i) {
      const auto a = words_of(lines[p][i].text);
      const auto b = words_of(lines[p][i + 1].text);
      if (a.empty() || b.empty()) continue;
      const std::string& last = a.back();
      const std::string next = trim_end(b.front());
      if (next.empty() || !std::isalnum(static_cast<unsigned char>(next[0]))) continue;
      if (url_like(last)) {
        // Ends where no URL ends, or the next line goes on with a path.
        const bool open_end = std::string_view("-_=?&%~#").find(last.back()) != std::string::npos;
        // After a full stop only a lower-case host or path goes on ("intel." /
        // "com/design"); "opensource." / "4.5" ends a sentence.
        const bool path_on =
            (last.back() == '/' ||
             (last.back() == '.' && std::islower(static_cast<unsigned char>(next[0])))) &&
            next.find_first_of("/._=?#&") != std::string::npos;
        if ((open_end || path_on) && heard.find(last + next) == std::string::npos) {
          ++f.urls;
          if (kWhy)
            std::fprintf(stderr, "url break p%zu: %s %s\n", p + 1, last.c_str(), next.c_str());
        }
        continue;
      }
      if (last.size() >= 3 && last.back() == '-' &&
          std::isalpha(static_cast<unsigned char>(last[last.size() - 2])) &&
          std::islower(static_cast<unsigned char>(next[0]))) {
        std::string stem = last;
        while (!stem.empty() && !std::isalnum(static_cast<unsigned char>(stem.front())))
          stem.erase(stem.begin());
        const std::string compound = lower(stem + next);
        std::string joined = compound;
        joined.erase(joined.find('-'), 1);
        if (compounds.contains(compound) &&
            (heard_on[static_cast<int>(p) + 1] + " ").find(" " + joined) != std::string::npos) {
          ++f.dehyph;
          if (kWhy)
            std::fprintf(stderr, "hyphen lost p%zu: %s%s\n", p + 1, last.c_str(), next.c_str());
        }
        // Heard in two pieces, the hyphen still on the first.
        if ((heard_on[static_cast<int>(p) + 1] + " ").find(" " + lower(stem) + " " + lower(next)) !=
            std::string::npos) {
          ++f.hyphens;
          if (kWhy)
            std::fprintf(stderr, "hyphen break p%zu: %s %s\n", p + 1, last.c_str(), next.c_str());
        }
      }
    }
  }
}

Figures pdf_figures(const std::string& bytes, const Document& doc) {
  Figures f;
  const Narrated n = narrated(doc);
  std::unique_ptr<poppler::document> pdf(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  const int pages = pdf->pages();
  std::vector<std::vector<RawLine>> lines(static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> p(pdf->create_page(i));
    if (p) lines[static_cast<std::size_t>(i)] = raw_lines(*p);
  }

  // Narrated words per page, keys without digits ("Page 3" and "Page 4"
  // compare equal), so that a line is found word by word, never across
  // word boundaries ("or new set" holds no "NEWS").
  std::map<int, std::vector<std::string>> page_text;
  std::map<int, std::map<std::string, int>> page_words;
  std::map<int, std::size_t> page_count;
  for (const auto& p : n.paragraphs) {
    // The count in "Code listing, 4 lines." is no page number read aloud.
    const bool announcement =
        !p.empty() && (p.front()->text == "Code" || p.front()->text.starts_with("Formula"));
    for (const auto* w : p) {
      if (auto k = no_digits(key(w->text)); !k.empty()) page_text[w->page].push_back(std::move(k));
      if (!announcement) ++page_words[w->page][key(w->text)];
      ++page_count[w->page];
    }
  }

  // Furniture: first and last two lines of a page, repeated (numbers
  // normalised) at the same height on at least four pages and a tenth of them.
  std::map<std::string, std::vector<double>> seen;
  const auto edge = [&](std::size_t page, auto&& fn) {
    const auto& ls = lines[page];
    for (std::size_t k = 0; k < ls.size() && k < 2; ++k) fn(ls[k]);
    for (std::size_t k = ls.size() >= 2 ? ls.size() - 2 : 0; k < ls.size(); ++k)
      if (k >= 2) fn(ls[k]);
  };
  for (std::size_t p = 0; p < lines.size(); ++p)
    edge(p, [&](const RawLine& l) { seen[no_digits(key(l.text))].push_back(l.y); });
  const auto min_pages = static_cast<std::size_t>(std::max(4, pages / 10));
  f.furniture = 0;
  for (std::size_t p = 0; p < lines.size(); ++p) {
    const int page = static_cast<int>(p) + 1;
    edge(p, [&](const RawLine& l) {
      const std::string& t = l.text;
      const std::string k = key(t);
      const std::string bare = no_digits(k);
      if (is_page_number(k)) {
        // A page number stands first or last; a bare number next to the
        // edge is a footnote's mark, raised above its line.
        if (&l != &lines[p].front() && &l != &lines[p].back()) return;
        // A page number is narrated when the number is heard as often as
        // the page shows it, page number included.
        int shown = 0;
        for (const auto& other : lines[p])
          for (const auto& w : words_of(other.text)) shown += key(w) == k ? 1 : 0;
        if (page_words[page][k] >= shown) {
          ++f.furniture;
          if (kWhy) std::fprintf(stderr, "page number p%d: %s\n", page, t.c_str());
        }
        return;
      }
      const auto& at = seen[bare];
      const auto same_height = static_cast<std::size_t>(
          std::count_if(at.begin(), at.end(), [&](double y) { return std::fabs(y - l.y) < 3; }));
      if (bare.size() < 4 || same_height < min_pages) return;
      // Heard more often than the page body shows it: a running title
      // that is also a word of the text ("NEWS") counts only when read
      // once more than the text has it.
      const auto want = key_words(t);
      std::size_t body = 0;
      for (const auto& other : lines[p])
        if (&other != &l) body += occurrences(key_words(other.text), want);
      if (occurrences(page_text[page], want) > body) {
        ++f.furniture;
        if (kWhy) std::fprintf(stderr, "furniture p%d: %s\n", page, t.c_str());
      }
    });
  }

  // Contents pages: a "contents" line near the top (or the page after one),
  // and most lines ending in a page number.
  bool in_contents = false;
  for (std::size_t p = 0; p < lines.size(); ++p) {
    const auto& ls = lines[p];
    bool heading = false;
    for (std::size_t k = 0; k < ls.size() && k < 4; ++k)
      if (key(ls[k].text).find("contents") != std::string::npos) heading = true;
    std::size_t numbered = 0;
    for (const auto& l : ls) {
      const auto sp = l.text.find_last_of(' ');
      if (sp != std::string::npos && is_page_number(key(l.text.substr(sp + 1)))) ++numbered;
    }
    const bool mostly = ls.size() >= 5 && numbered * 2 >= ls.size();
    in_contents = mostly && (heading || in_contents);
    if (in_contents) {
      f.contents += static_cast<long>(page_count[static_cast<int>(p) + 1]);
      if (kWhy && page_count[static_cast<int>(p) + 1] > 0)
        std::fprintf(stderr, "contents page p%zu: %zu words\n", p + 1,
                     page_count[static_cast<int>(p) + 1]);
    }
  }

  std::vector<std::string> want;
  if (std::unique_ptr<poppler::toc> toc(pdf->create_toc()); toc && toc->root())
    outline(toc->root(), want);
  // Contents and index pages are left out on purpose; their entries point nowhere.
  std::erase_if(want, [](const std::string& t) {
    const std::string k = key(t);
    return k == "contents" || k == "tableofcontents" || k.starts_with("listof") ||
           k.ends_with("index");
  });
  // An entry that only repeats the document's title names the document.
  if (!want.empty() && bare_title(want.front()) == bare_title(doc.title)) want.erase(want.begin());
  // An entry saying again what the one right before it says (a book and its
  // one article) is one chapter to a listener.
  want.erase(std::unique(want.begin(), want.end(),
                         [](const std::string& a, const std::string& b) {
                           return bare_title(a) == bare_title(b);
                         }),
             want.end());
  f.recall = recall(want, n);
  f.contents += static_cast<long>(title_run_words(want, n));
  line_end_breaks(lines, n, f);
  return f;
}

// ----------------------------------------------------------------- HTML

void headings(const xmlNode* n, std::vector<std::pair<int, std::string>>& out) {
  for (; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = reinterpret_cast<const char*>(n->name);
    if (name == "nav" || name == "header" || name == "footer" || name == "head") continue;
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      xmlChar* v = xmlNodeGetContent(n);
      if (v != nullptr) out.emplace_back(name[1] - '0', reinterpret_cast<const char*>(v));
      xmlFree(v);
      continue;
    }
    headings(n->children, out);
  }
}

Figures html_figures(const std::string& bytes, const Document& doc) {
  Figures f;
  const Narrated n = narrated(doc);
  std::vector<std::pair<int, std::string>> found;
  if (xmlDoc* d = htmlReadMemory(
          bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
          HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET)) {
    headings(xmlDocGetRootElement(d), found);
    xmlFreeDoc(d);
  }
  // A heading alone on the top level, first of all, names the page rather
  // than a chapter; so does one that repeats the page's title.
  if (!found.empty()) {
    const int top = std::min_element(found.begin(), found.end())->first;
    const auto tops =
        std::count_if(found.begin(), found.end(), [&](const auto& h) { return h.first == top; });
    if ((tops == 1 && found.front().first == top) ||
        bare_title(found.front().second) == bare_title(doc.title))
      found.erase(found.begin());
  }
  std::vector<std::string> want;
  for (auto& h : found) want.push_back(std::move(h.second));
  f.recall = recall(want, n);
  f.contents = static_cast<long>(title_run_words(want, n));
  return f;
}

void print_row(const std::string& label, const std::string& name, const Figures& f) {
  const auto opt = [](long v) { return v < 0 ? std::string("-") : std::to_string(v); };
  char recall[16] = "-";
  if (f.recall >= 0) std::snprintf(recall, sizeof recall, "%.2f", f.recall);
  std::printf("%-8s %-34s %-5s %7zu %5zu %9s %9s %7s %7zu %7zu %7s %5s\n", label.c_str(),
              name.c_str(), f.format.c_str(), f.words, f.chapters, opt(f.furniture).c_str(),
              opt(f.contents).c_str(), recall, f.letters, f.hyphens, opt(f.dehyph).c_str(),
              opt(f.urls).c_str());
}

void dump(const std::string& path) {
  const Document doc = extract_document(read_file(path), "", path);
  std::printf("title: %s\n", doc.title.c_str());
  for (const auto* c : flatten_chapters(doc)) {
    std::printf("\n%s %s\n", std::string(static_cast<std::size_t>(c->level), '#').c_str(),
                c->title.c_str());
    for (const auto& p : c->paragraphs) {
      std::string text;
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) text += w.text + " ";
      std::printf("[p%d] %s\n", p.sentences.front().words.front().page, text.c_str());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
  if (argc == 3 && std::string(argv[1]) == "--dump") {
    dump(argv[2]);
    return 0;
  }
  std::printf("%-8s %-34s %-5s %7s %5s %9s %9s %7s %7s %7s %7s %5s\n", "set", "document", "type",
              "words", "chap", "furniture", "contents", "recall", "letters", "hyphens", "dehyph",
              "urls");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const std::string label = eq == std::string::npos ? "" : arg.substr(0, eq);
    const std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string bytes = read_file(path);
    Figures f;
    try {
      const Document doc = extract_document(bytes, "", path);
      const Narrated n = narrated(doc);
      if (doc.document_type == "pdf")
        f = pdf_figures(bytes, doc);
      else if (doc.document_type == "html")
        f = html_figures(bytes, doc);
      else {
        std::vector<std::string> none;
        f.contents = static_cast<long>(title_run_words(none, n));
      }
      f.format = doc.document_type;
      f.chapters = n.chapters.size();
      f.words = doc.word_count();
      f.letters = letter_runs(n);
      // A PDF's line ends are known; elsewhere any "narra- tion" counts.
      if (doc.document_type != "pdf") f.hyphens = hyphen_breaks(n);
    } catch (const std::exception& e) {
      std::printf("%-8s %-34s failed: %s\n", label.c_str(), name.c_str(), e.what());
      continue;
    }
    print_row(label, name, f);
  }
  return 0;
}
