// How the readers' time and memory grow with the input, on the worst shapes
// of each kind we could build: for each shape, 1, 4 and 16 MB, each read in
// a child process of its own (so that its peak resident memory is its own),
// then the longest time any reader took at each size. Reading must grow
// linearly: 16 MB may take about 16 times what 1 MB takes, not 256 times.
// Prints figures; asserts nothing.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "convert/readers/mail.hpp"
#include "convert/readers/zip_builder.hpp"

namespace {

using sonvera::convert::test_zip::make_zip;

// Both pointers are string literals in this file, so only the bytes are owned. For mail neither is
// used, as read_input builds a page and names it itself.
struct Input {
  std::string bytes;
  const char* type;
  const char* name;
  bool mail = false;  // read as a saved message: parsed, made a page, read
};

// The maker is run in the child, with the size wanted in bytes. The name must outlive the vector
// of shapes, since main keeps the pointer for its last line; a literal does.
struct Shape {
  const char* kind;
  const char* name;
  std::function<Input(std::size_t)> make;
};

// `unit` repeated to about `size` bytes, between `head` and `tail`.
std::string repeated(std::size_t size, const std::string& unit, const std::string& head = "",
                     const std::string& tail = "") {
  // Only whole units are added, so no piece of markup is cut. With size 20, head "Start " (6) and
  // tail "end." (4), five units of "- " fit and the result is exactly 20 bytes. If head and tail
  // alone exceed the size, they are still returned whole. The unit must not be empty, or the loop
  // would not end.
  std::string out = head;
  out.reserve(size + tail.size() + unit.size());
  while (out.size() + unit.size() + tail.size() <= size) out += unit;
  return out + tail;
}

const char* const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The body goes in unescaped, so a shape can pass text that is not well-formed XML. The doctype
// lands between the XML declaration and the root element, where an internal entity declaration has
// to be.
std::string docx(const std::string& doctype, const std::string& body) {
  return make_zip(
      {{"word/document.xml", "<?xml version=\"1.0\"?>" + doctype + "<w:document xmlns:w=\"" +
                                 kWordNs + "\"><w:body>" + body + "</w:body></w:document>"}});
}

// A page's name serves as manifest id, link and zip entry alike, so names must be unique and need
// no escaping. The package file sits at the root, which lets the links match the entry names as
// they are.
std::string epub(const std::vector<std::pair<std::string, std::string>>& pages) {
  std::string manifest, spine;
  sonvera::convert::test_zip::Entries entries = {
      {"META-INF/container.xml",
       "<container><rootfiles><rootfile full-path=\"c.opf\"/></rootfiles></container>"}};
  for (const auto& [name, page] : pages) {
    manifest += "<item id=\"" + name + "\" href=\"" + name + "\"/>";
    spine += "<itemref idref=\"" + name + "\"/>";
    entries.emplace_back(name, page);
  }
  // Added last because the manifest and spine are complete only after the loop.
  entries.emplace_back("c.opf", "<package><manifest>" + manifest + "</manifest><spine>" + spine +
                                    "</spine></package>");
  return make_zip(entries);
}

// Slide 0 is reached by a chain that must agree at each step: r:id "r0" in the slide list, the
// relationship with Id "r0", its target "slides/s0.xml" relative to ppt/, and the entry
// "ppt/slides/s0.xml".
std::string pptx(std::size_t slides, const std::string& slide_body) {
  std::string ids, rels;
  sonvera::convert::test_zip::Entries entries;
  for (std::size_t i = 0; i < slides; ++i) {
    const std::string n = std::to_string(i);
    // Slide ids start at 256, the lowest value the format allows.
    ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"r" + n + "\"/>";
    rels += "<Relationship Id=\"r" + n + "\" Target=\"slides/s" + n + ".xml\"/>";
    entries.emplace_back("ppt/slides/s" + n + ".xml",
                         "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/"
                         "main\"><p:cSld><p:spTree>" +
                             slide_body + "</p:spTree></p:cSld></p:sld>");
  }
  entries.emplace_back(
      "ppt/presentation.xml",
      "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<p:sldIdLst>" +
          ids + "</p:sldIdLst></p:presentation>");
  entries.emplace_back("ppt/_rels/presentation.xml.rels",
                       "<Relationships>" + rels + "</Relationships>");
  return make_zip(entries);
}

// The order here is the order of the printed rows. Sizes are aimed at the text before zipping, and
// some makers deliver only roughly what they are asked for.
std::vector<Shape> shapes() {
  // The pptx makers capture this by value: they run after this function has returned, when a
  // reference would dangle.
  const std::string sp_text =
      "<p:sp><p:txBody><a:p><a:r><a:t>Slide words here.</a:t></a:r></a:p></p:txBody></p:sp>";
  return {
      {"txt", "a run of marks",
       [](std::size_t n) {
         return Input{repeated(n, "- ", "Start ", "end."), "text/plain", "a.txt"};
       }},
      {"txt", "a word a line",
       [](std::size_t n) {
         return Input{repeated(n, "w\n"), "text/plain", "a.txt"};
       }},
      {"txt", "one long word",
       [](std::size_t n) {
         return Input{std::string(n, 'a'), "text/plain", "a.txt"};
       }},
      {"txt", "headings and lines",
       [](std::size_t n) {
         return Input{repeated(n, "# h\n\nx y.\n\n"), "text/plain", "a.txt"};
       }},
      {"txt", "blank lines",
       [](std::size_t n) {
         return Input{repeated(n, "\n", "a\n", "b\n"), "text/plain", "a.txt"};
       }},
      {"html", "paragraphs",
       [](std::size_t n) {
         return Input{repeated(n, "<p>word word.</p>", "<html><body>", "</body></html>"),
                      "text/html", "a.html"};
       }},
      {"html", "nested articles",
       [](std::size_t n) {
         // Each side gets a twentieth, so the input is about a tenth of the nominal size. For 1 MB
         // that is 52428 bytes a side: 5825 opening tags of 9 bytes but 5242 closing tags of 10,
         // so some articles stay open.
         const std::size_t k = n / 20;
         return Input{repeated(k, "<article>") + "<p>text</p>" + repeated(k, "</article>"),
                      "text/html", "a.html"};
       }},
      {"html", "nested divs",
       [](std::size_t n) {
         // Halves of equal bytes, not of equal counts: for 1 MB, 74898 openings of 7 bytes meet
         // 87381 closings of 6, so the surplus end tags match nothing.
         return Input{repeated(n / 2, "<div>x ") + repeated(n / 2, "</div>"), "text/html",
                      "a.html"};
       }},
      {"html", "marks and entities",
       [](std::size_t n) {
         return Input{repeated(n, "&amp; &nbsp;- ", "<html><body><p>", "</p></body></html>"),
                      "text/html", "a.html"};
       }},
      {"html", "headings with links",
       [](std::size_t n) {
         return Input{repeated(n, "<h2>T <a class=\"anchor\" href=\"#x\">#</a></h2><p>w</p>"),
                      "text/html", "a.html"};
       }},
      {"rtf", "paragraphs",
       [](std::size_t n) {
         return Input{repeated(n, "word word\\par ", "{\\rtf1\\ansi ", "}"), "application/rtf",
                      "a.rtf"};
       }},
      {"rtf", "deep groups",
       [](std::size_t n) {
         // Each unit opens 900 groups and closes them again (1801 bytes), so a larger input has
         // more such towers, about 582 in 1 MB, and not deeper ones.
         return Input{repeated(n, repeated(900, "{") + "x" + repeated(900, "}"), "{\\rtf1 ", "}"),
                      "application/rtf", "a.rtf"};
       }},
      {"rtf", "unicode escapes",
       [](std::size_t n) {
         // The second number is one past the last Unicode code point, 1114111, so every other
         // escape names no character. The "?" is the fallback RTF puts after such an escape.
         return Input{repeated(n, "\\u8364?\\u1114112?", "{\\rtf1 ", "}"), "application/rtf",
                      "a.rtf"};
       }},
      {"docx", "paragraphs",
       [](std::size_t n) {
         return Input{docx("", repeated(n, "<w:p><w:r><w:t>word word.</w:t></w:r></w:p>")), "",
                      "a.docx"};
       }},
      {"docx", "ampersands",
       [](std::size_t n) {
         return Input{docx("", "<w:p><w:r><w:t>" + std::string(n, '&') + "</w:t></w:r></w:p>"), "",
                      "a.docx"};
       }},
      {"docx", "entity references",
       [](std::size_t n) {
         // Each unit refers to one entity the doctype declares and one it does not.
         return Input{docx("<!DOCTYPE d [<!ENTITY e \"w w w w\">]>",
                           "<w:p><w:r><w:t>" + repeated(n, "&e; &x;") + "</w:t></w:r></w:p>"),
                      "", "a.docx"};
       }},
      {"docx", "open fields",
       [](std::size_t n) {
         // No field is ever ended, so the count of open fields grows with the input.
         return Input{docx("", "<w:p>" +
                                   repeated(n,
                                            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                            "<w:r><w:t>a</w:t></w:r>") +
                                   "</w:p>"),
                      "", "a.docx"};
       }},
      {"docx", "runs in one paragraph",
       [](std::size_t n) {
         return Input{docx("", "<w:p>" + repeated(n, "<w:r><w:t>a </w:t></w:r>") + "</w:p>"), "",
                      "a.docx"};
       }},
      {"epub", "many pages",
       [](std::size_t n) {
         std::vector<std::pair<std::string, std::string>> pages;
         // One page for each 100 bytes begun: 1 MB gives 10486 pages.
         for (std::size_t i = 0; i * 100 < n; ++i)
           pages.emplace_back("p" + std::to_string(i) + ".xhtml",
                              "<html><body><p>Page words here, w w.</p></body></html>");
         return Input{epub(pages), "", "a.epub"};
       }},
      {"pptx", "many slides",
       [sp_text](std::size_t n) {
         return Input{pptx(n / 300, sp_text), "", "a.pptx"};
       }},
      {"pptx", "many shapes",
       [sp_text](std::size_t n) {
         return Input{pptx(1, repeated(n, sp_text)), "", "a.pptx"};
       }},
      {"mail", "many parts",
       [](std::size_t n) {
         // Parts are siblings under one boundary, and each ends with the line break that must
         // stand before the next delimiter.
         return Input{repeated(n, "--b\r\nContent-Type: text/plain\r\n\r\nA part.\r\n",
                               "Subject: S\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n",
                               "--b--\r\n"),
                      "", "m.eml", true};
       }},
      {"mail", "nested parts",
       [](std::size_t n) {
         std::string head = "Subject: S\r\n", tail;
         // The depth stays at 16 whatever the size; the lines inside the innermost part make up
         // the bulk. Each level's Content-Type is the header of the part the level before has just
         // opened.
         for (int d = 0; d < 16; ++d) {
           head += "Content-Type: multipart/mixed; boundary=b" + std::to_string(d) + "\r\n\r\n--b" +
                   std::to_string(d) + "\r\n";
           // Put in front of the tail, so that the innermost boundary, b15, is closed first and b0
           // last.
           tail = "\r\n--b" + std::to_string(d) + "--\r\n" + tail;
         }
         head += "Content-Type: text/plain\r\n\r\n";
         return Input{repeated(n, "line of text\r\n", head, tail), "", "m.eml", true};
       }},
      {"mail", "encoded words",
       [](std::size_t n) {
         // All the growth is in a single unfolded Subject line; the body stays one short line.
         return Input{repeated(n, "=?utf-8?B?Q2Fmw6k=?= ", "Subject: ", "\r\n\r\nBody.\r\n"), "",
                      "m.eml", true};
       }},
      {"mail", "quoted lines",
       [](std::size_t n) {
         return Input{repeated(n, "> quoted\r\nnew words\r\n", "Subject: S\r\n\r\n"), "", "m.eml",
                      true};
       }},
  };
}

// The defaults are what measure returns when it gets no pipe: zero seconds, not finished.
struct Run {
  double seconds = 0;
  long peak_mb = 0;
  bool finished = false;
};

// Both the limit set in the child and the time charged to a run that did not finish.
constexpr unsigned kChildSeconds = 120;

// A refusal by the converter is an ordinary outcome and its time counts. Any other exception
// leaves main uncaught and ends the child before it reports, so the run shows as unfinished.
void read_input(const Input& in) {
  using namespace sonvera::convert;
  try {
    if (in.mail) {
      const auto m = mail::parse_message(in.bytes);
      (void)extract_document(mail::message_page(m), "text/html", "message.html");
    } else {
      (void)extract_document(in.bytes, in.type, in.name);
    }
  } catch (const ConvertError&) {
  }
}

// In a child: make the input, then time its reading alone.
Run measure(const Shape& shape, std::size_t size) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    const Input in = shape.make(size);
    // Set after the input is made, so the limit covers reading alone. No handler is installed, so
    // the signal ends the child.
    alarm(kChildSeconds);
    const auto start = std::chrono::steady_clock::now();
    read_input(in);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    [[maybe_unused]] auto n = write(pipe_fds[1], &s, sizeof s);
    // Unlike exit, this does not flush the child's copy of the parent's output buffer, which could
    // print the table's header twice.
    _exit(0);
  }
  // The parent must drop its own write end first; otherwise, when a child dies without writing,
  // the read below would wait forever instead of seeing end of file.
  close(pipe_fds[1]);
  Run run;
  double s = 0;
  run.finished = read(pipe_fds[0], &s, sizeof s) == sizeof s;
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  // Gives the usage of this one child, where RUSAGE_CHILDREN would give the largest peak among all
  // children waited for so far.
  wait4(pid, &status, 0, &usage);
  run.seconds = run.finished ? s : kChildSeconds;
  // Linux reports kilobytes. The peak covers the child's whole life, the making of the input
  // included.
  run.peak_mb = usage.ru_maxrss / 1024;
  return run;
}

}  // namespace

// Children run one after another, so they do not compete for the machine. Each figure comes from a
// single run.
int main() {
  constexpr std::array<std::size_t, 3> kSizes = {1u << 20, 4u << 20, 16u << 20};
  std::array<double, 3> longest{};
  std::array<const char*, 3> longest_shape{};
  std::printf("%-5s %-22s %14s %14s %14s %8s\n", "kind", "shape", "1 MB", "4 MB", "16 MB", "16/1");
  for (const auto& shape : shapes()) {
    std::array<Run, 3> runs;
    for (std::size_t i = 0; i < kSizes.size(); ++i) runs[i] = measure(shape, kSizes[i]);
    std::printf("%-5s %-22s", shape.kind, shape.name);
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      std::printf(" %6.3fs %4ldMB%s", runs[i].seconds, runs[i].peak_mb,
                  runs[i].finished ? "" : "!");
      // Each size keeps its own record, and a tie leaves the earlier shape in place.
      if (runs[i].seconds > longest[i]) {
        longest[i] = runs[i].seconds;
        longest_shape[i] = shape.name;
      }
    }
    // Times of 0.05 s and 0.8 s print 16.0. A 16 MB run stopped by the limit enters as 120 s, so
    // its ratio is then a lower bound.
    std::printf(" %8.1f\n", runs[0].seconds > 0 ? runs[2].seconds / runs[0].seconds : 0.0);
    // Shows the row at once and leaves the buffer empty before the next fork.
    std::fflush(stdout);
  }
  // The last ratio divides two maxima that may belong to different shapes.
  std::printf(
      "longest read: 1 MB %.3f s (%s), 4 MB %.3f s (%s), 16 MB %.3f s (%s); 16 MB / 1 MB = %.1f\n",
      longest[0], longest_shape[0], longest[1], longest_shape[1], longest[2], longest_shape[2],
      longest[0] > 0 ? longest[2] / longest[0] : 0.0);
  std::printf("(! marks a read stopped at %u s)\n", kChildSeconds);
  return 0;
}
