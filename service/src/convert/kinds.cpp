/*
 * Decides which uploads can be converted, from one constant table that ties each kind to its media
 * type, extensions and optional helper program. accepted_kind searches the table by extension and
 * media type, and the other lookups fetch a kind's row through info(). refusal_reason builds on
 * both: it first looks for a kind, then asks missing_converter whether that kind's helper is
 * there. Nothing is stored between calls.
 */
#include "kinds.hpp"

#include <array>
#include <cctype>

#include "external_tool.hpp"
#include "internal.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;

// The views point at string literals, so rows can be copied or referred to freely. An empty second
// extension marks an unused slot.
struct KindInfo {
  Kind kind;
  std::string_view name;
  std::string_view media_type;
  std::array<std::string_view, 2> extensions;
  std::string_view program;  // optional helper program; empty for built-in readers
};

// The accepted kinds, as the client's drop zones filter them.
constexpr std::array<KindInfo, 10> kKinds = {{
    {Kind::Pdf, "pdf", "application/pdf", {"pdf", ""}, ""},
    {Kind::Docx,
     "docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
     {"docx", ""},
     ""},
    {Kind::Doc, "doc", "application/msword", {"doc", ""}, "catdoc"},
    {Kind::Epub, "epub", "application/epub+zip", {"epub", ""}, ""},
    {Kind::Mobi, "mobi", "application/x-mobipocket-ebook", {"mobi", ""}, "mobitool"},
    {Kind::Html, "html", "text/html", {"html", "htm"}, ""},
    {Kind::Txt, "txt", "text/plain", {"txt", ""}, ""},
    {Kind::Ppt, "ppt", "application/vnd.ms-powerpoint", {"ppt", ""}, "soffice"},
    {Kind::Pptx,
     "pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation",
     {"pptx", ""},
     ""},
    {Kind::Rtf, "rtf", "application/rtf", {"rtf", ""}, ""},
}};

// Each Kind has a row, so the fallback to the first one is not reached for named values. A new
// Kind needs its own row and a larger array size, or it would be described as PDF.
const KindInfo& info(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds.front();
}

// The folder part is cut first so that a dot in it doesn't count: "a.b/readme" has no extension,
// while "docs\Report.PDF" gives "pdf".
std::string extension_of(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : lower_ascii(name.substr(dot + 1));
}

}  // namespace

std::optional<Kind> accepted_kind(std::string_view content_type, std::string_view file_name) {
  const std::string ext = extension_of(file_name);
  // An unknown extension is no refusal yet; the media type still gets its chance. The empty check
  // keeps unused slots from matching.
  if (!ext.empty())
    for (const auto& k : kKinds)
      for (auto e : k.extensions)
        if (!e.empty() && e == ext) return k.kind;
  // Parameters are cut off, so "Text/HTML; charset=utf-8" is compared as "text/html".
  std::string type = lower_ascii(content_type.substr(0, content_type.find(';')));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
  if (type == "text/rtf") return Kind::Rtf;  // the older name of the same type
  for (const auto& k : kKinds)
    if (k.media_type == type) return k.kind;
  return std::nullopt;
}

std::string_view kind_name(Kind kind) { return info(kind).name; }

std::optional<std::string> program_for(Kind kind) {
  const auto& k = info(kind);
  if (k.program.empty()) return std::nullopt;
  return std::string(k.program);
}

std::optional<std::string> missing_converter(Kind kind) {
  const auto& k = info(kind);
  if (k.program.empty() || detail::find_program(k.program)) return std::nullopt;
  return std::string(k.program);
}

std::optional<std::string> refusal_reason(std::string_view content_type,
                                          std::string_view file_name) {
  const auto kind = accepted_kind(content_type, file_name);
  // "notes.xyz" is reported as "XYZ files"; a name without an extension gets the general wording.
  if (!kind) {
    std::string ext = extension_of(file_name);
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (ext.empty() ? std::string("This kind of file") : ext + " files") +
           " can't be converted to audio. Upload a PDF, Word (DOCX or DOC), PowerPoint (PPTX "
           "or PPT), EPUB, MOBI, RTF, HTML or text file.";
  }
  if (const auto program = missing_converter(*kind)) {
    std::string name(kind_name(*kind));
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + " files can't be converted on this service right now: its converter (" +
           *program + ") is not installed.";
  }
  return std::nullopt;
}

}  // namespace sonvera::convert
