#include "convert/kinds.hpp"

#include <algorithm>
#include <array>

#include "convert/readers/external_tool.hpp"
#include "convert/readers/reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;
using detail::trimmed;
using detail::upper_ascii;

using Names2 = std::array<std::string_view, 2>;

struct KindInfo {
  Kind kind;
  std::string_view name;
  Names2 media_types;  // accepted; the first is the kind's own
  Names2 extensions;   // accepted
  Names2 web_media_types;
  Names2 web_extensions;
  detail::Reader reader;
  std::string_view program;  // optional helper program; empty for built-in readers
};

constexpr std::array<KindInfo, 10> kKinds = {{
    {Kind::Pdf,
     "pdf",
     {"application/pdf", ""},
     {"pdf", ""},
     {"application/x-pdf", ""},
     {},
     detail::read_pdf,
     ""},
    {Kind::Docx,
     "docx",
     {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", ""},
     {"docx", ""},
     {},
     {},
     detail::read_docx,
     ""},
    {Kind::Doc, "doc", {"application/msword", ""}, {"doc", ""}, {}, {}, detail::read_doc, "catdoc"},
    {Kind::Epub, "epub", {"application/epub+zip", ""}, {"epub", ""}, {}, {}, detail::read_epub, ""},
    {Kind::Mobi,
     "mobi",
     {"application/x-mobipocket-ebook", ""},
     {"mobi", ""},
     {},
     {},
     detail::read_mobi,
     "mobitool"},
    {Kind::Html,
     "html",
     {"text/html", ""},
     {"html", "htm"},
     {"application/xhtml+xml", ""},
     {"xhtml", ""},
     detail::read_html,
     ""},
    {Kind::Txt,
     "txt",
     {"text/plain", ""},
     {"txt", ""},
     {"text/markdown", ""},
     {"text", "md"},
     detail::read_txt,
     ""},
    {Kind::Ppt,
     "ppt",
     {"application/vnd.ms-powerpoint", ""},
     {"ppt", ""},
     {},
     {},
     detail::read_ppt,
     "soffice"},
    {Kind::Pptx,
     "pptx",
     {"application/vnd.openxmlformats-officedocument.presentationml.presentation", ""},
     {"pptx", ""},
     {},
     {},
     detail::read_pptx,
     ""},
    // "text/rtf" is the older name of the same type.
    {Kind::Rtf, "rtf", {"application/rtf", "text/rtf"}, {"rtf", ""}, {}, {}, detail::read_rtf, ""},
}};

const KindInfo& info(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds.front();
}

bool among(const Names2& names, std::string_view name) {
  return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<Kind> find_kind(std::string_view name, Names2 KindInfo::*accepted,
                              Names2 KindInfo::*web, Names names) {
  for (const auto& k : kKinds)
    if (among(k.*accepted, name) || (names == Names::Readable && among(k.*web, name)))
      return k.kind;
  return std::nullopt;
}

std::string extension_of(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : lower_ascii(name.substr(dot + 1));
}

}  // namespace

std::optional<Kind> kind_of_media_type(std::string_view content_type, Names names) {
  const std::string type = trimmed(lower_ascii(content_type.substr(0, content_type.find(';'))));
  return find_kind(type, &KindInfo::media_types, &KindInfo::web_media_types, names);
}

std::optional<Kind> kind_of_extension(std::string_view extension, Names names) {
  return find_kind(lower_ascii(extension), &KindInfo::extensions, &KindInfo::web_extensions, names);
}

std::optional<Kind> accepted_kind(std::string_view content_type, std::string_view file_name) {
  if (const auto kind = kind_of_extension(extension_of(file_name))) return kind;
  return kind_of_media_type(content_type);
}

std::string_view kind_name(Kind kind) { return info(kind).name; }

std::string_view media_type_of(Kind kind) { return info(kind).media_types.front(); }

std::string media_type_for_name(std::string_view file_name) {
  const auto kind = kind_of_extension(extension_of(file_name));
  return std::string(kind ? media_type_of(*kind) : "application/octet-stream");
}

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
  if (!kind) {
    const std::string ext = upper_ascii(extension_of(file_name));
    return (ext.empty() ? std::string("This kind of file") : ext + " files") +
           " can't be converted to audio. Upload a PDF, Word (DOCX or DOC), PowerPoint (PPTX "
           "or PPT), EPUB, MOBI, RTF, HTML or text file.";
  }
  if (const auto program = missing_converter(*kind)) {
    return upper_ascii(kind_name(*kind)) +
           " files can't be converted on this service right now: its converter (" + *program +
           ") is not installed.";
  }
  return std::nullopt;
}

namespace detail {

Reader reader_for(Kind kind) { return info(kind).reader; }

}  // namespace detail

}  // namespace sonvera::convert
