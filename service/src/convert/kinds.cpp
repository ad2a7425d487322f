/*
 * Answers what a document is, by name, media type or bytes, from one constant table with a row per
 * kind. Lookups by name run through find_kind, lookups by kind through info, so a new kind is
 * mostly a new row. refusal_reason judges a file by its declared names and by whether the helper
 * program is installed, while content_refusal opens the stored file and compares its first bytes
 * with what those names promise. Extensions and media types are put in lower case before the table
 * is searched, so its entries must be lower case too.
 */
#include "convert/kinds.hpp"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "convert/readers/external_tool.hpp"
#include "convert/readers/reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;
using detail::trimmed;
using detail::upper_ascii;

using Names2 = std::array<std::string_view, 2>;

// Slots left over in the two-name arrays are empty views, which among() must never take for a
// match.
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

// Every value of Kind needs a row here, because info() falls back to the first row for a kind it
// can't find and would quietly treat it as a PDF.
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

// A file without an extension arrives here as an empty name; without the first test it would equal
// an unused slot and match the first row that has one.
bool among(const Names2& names, std::string_view name) {
  return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

// The member pointers pick which pair of columns is searched, so one loop serves media types and
// extensions alike. The web column counts only for Names::Readable: "md" gives Txt there and
// nullopt under Names::Accepted. `name` must already be in lower case.
std::optional<Kind> find_kind(std::string_view name, Names2 KindInfo::*accepted,
                              Names2 KindInfo::*web, Names names) {
  for (const auto& k : kKinds)
    if (among(k.*accepted, name) || (names == Names::Readable && among(k.*web, name)))
      return k.kind;
  return std::nullopt;
}

// The folder part goes first, so a dot in a folder name isn't taken for an extension:
// "v1.2/readme" gives an empty string, "C:\docs\Report.PDF" gives "pdf". Only the last dot counts,
// so "a.tar.gz" gives "gz".
std::string extension_of(std::string_view name) {
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : lower_ascii(name.substr(dot + 1));
}

}  // namespace

// Trimming comes after the cut at ';' because a space may stand before it: "Text/HTML ;
// charset=utf-8" becomes "text/html". Without a ';' the whole value is kept.
std::optional<Kind> kind_of_media_type(std::string_view content_type, Names names) {
  const std::string type = trimmed(lower_ascii(content_type.substr(0, content_type.find(';'))));
  return find_kind(type, &KindInfo::media_types, &KindInfo::web_media_types, names);
}

std::optional<Kind> kind_of_extension(std::string_view extension, Names names) {
  return find_kind(lower_ascii(extension), &KindInfo::extensions, &KindInfo::web_extensions, names);
}

// The extension wins when both are known: "report.pdf" sent as text/plain is a PDF. "notes.md"
// sent as text/plain is still Txt, since "md" isn't an accepted extension and the media type then
// decides.
std::optional<Kind> accepted_kind(std::string_view content_type, std::string_view file_name) {
  if (const auto kind = kind_of_extension(extension_of(file_name))) return kind;
  return kind_of_media_type(content_type);
}

std::string_view kind_name(Kind kind) { return info(kind).name; }

std::string_view media_type_of(Kind kind) { return info(kind).media_types.front(); }

// Web-only extensions don't count here, so "page.htm" gives "text/html" but "page.xhtml" gives
// "application/octet-stream".
std::string media_type_for_name(std::string_view file_name) {
  const auto kind = kind_of_extension(extension_of(file_name));
  return std::string(kind ? media_type_of(*kind) : "application/octet-stream");
}

std::optional<std::string> program_for(Kind kind) {
  const auto& k = info(kind);
  if (k.program.empty()) return std::nullopt;
  return std::string(k.program);
}

// PATH is searched anew on each call, so a helper installed or removed while the service runs is
// noticed at the next question.
std::optional<std::string> missing_converter(Kind kind) {
  const auto& k = info(kind);
  if (k.program.empty() || detail::find_program(k.program)) return std::nullopt;
  return std::string(k.program);
}

std::optional<std::string> refusal_reason(std::string_view content_type,
                                          std::string_view file_name) {
  const auto kind = accepted_kind(content_type, file_name);
  if (!kind) {
    // "photo.png" is answered with "PNG files can't be converted…"; a name without an extension
    // leaves nothing to quote, hence the general wording.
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

// The tests run from firm signatures to the loose search for HTML, and `has_entry` is called only
// once the bytes begin as a ZIP does. Plain text, old Word documents and old presentations have no
// test here and give nullopt.
std::optional<Kind> kind_of_content(std::string_view head,
                                    const std::function<bool(std::string_view)>& has_entry) {
  if (head.substr(0, 5) == "%PDF-") return Kind::Pdf;
  if (head.size() > 1024 && head.substr(0, 1024).find("%PDF-") != std::string_view::npos)
    return Kind::Pdf;  // some writers put junk before the header
  if (head.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    // The first entry of an e-book is its uncompressed "mimetype" file.
    if (head.size() >= 58 && head.substr(30, 8) == "mimetype" &&
        head.substr(38, 20) == "application/epub+zip")
      return Kind::Epub;
    if (has_entry("word/document.xml")) return Kind::Docx;
    if (has_entry("ppt/presentation.xml")) return Kind::Pptx;
    // Catches e-books the test above misses, for instance when "mimetype" isn't the first entry or
    // its header has an extra field that moves the content away from byte 38.
    if (has_entry("META-INF/container.xml")) return Kind::Epub;
    // Ends the search for ZIPs, so that an uncompressed HTML page stored near the start of one
    // doesn't make it pass for HTML.
    return std::nullopt;
  }
  if (head.substr(0, 5) == "{\\rtf") return Kind::Rtf;
  // The signature sits at bytes 60 to 67, so 68 bytes are needed; substr would throw if the start
  // lay beyond the end.
  if (head.size() >= 68 && head.substr(60, 8) == "BOOKMOBI") return Kind::Mobi;
  const std::string start = lower_ascii(head.substr(0, 2048));
  if (start.find("<!doctype html") != std::string::npos || start.find("<html") != std::string::npos)
    return Kind::Html;
  return std::nullopt;
}

namespace {

// The names of a ZIP file's entries, from its central directory alone.
class ZipNames {
 public:
  // A file that can't be opened as a ZIP leaves the pointer null, and has() then answers false for
  // every name.
  explicit ZipNames(const std::filesystem::path& file) {
    int error = 0;
    archive_ = zip_open(file.c_str(), ZIP_RDONLY, &error);
  }
  ~ZipNames() {
    if (archive_ != nullptr) zip_discard(archive_);
  }
  // A copy would discard the same archive a second time.
  ZipNames(const ZipNames&) = delete;
  ZipNames& operator=(const ZipNames&) = delete;

  bool has(std::string_view name) const {
    // The result is an entry's index, where 0 is the first entry and a negative number means not
    // found.
    return archive_ != nullptr && zip_name_locate(archive_, std::string(name).c_str(), 0) >= 0;
  }

 private:
  zip_t* archive_ = nullptr;
};

// Looked at whole only while small: a long file of blank space is rare, and
// its job says so in the end anyway.
bool only_white_space(const std::filesystem::path& file, std::uintmax_t size) {
  constexpr std::uintmax_t kLookedAt = 64 * 1024;
  if (size > kLookedAt) return false;
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short or failed read counts as not blank, so the file isn't refused on the strength of bytes
  // that were never seen.
  if (in.gcount() != static_cast<std::streamsize>(size)) return false;
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

std::string file_label(std::string_view file_name) {
  const auto slash = file_name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
}

}  // namespace

// Checks go from cheap to costly: size, then declared kind, then bytes. Emptiness comes before the
// kind, so an empty file is refused even when its kind is unknown.
std::optional<ContentRefusal> content_refusal(std::string_view content_type,
                                              std::string_view file_name,
                                              const std::filesystem::path& file) {
  const std::string label = "The file " + file_label(file_name);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;  // not for this check to say
  if (size == 0)
    return ContentRefusal{ContentRefusal::Why::Empty,
                          label + " is empty: there is nothing in it to convert."};
  const auto kind = accepted_kind(content_type, file_name);
  if (!kind) return std::nullopt;
  if (*kind == Kind::Txt) {
    if (only_white_space(file, size))
      return ContentRefusal{ContentRefusal::Why::Empty,
                            label + " holds only blank space: there is nothing in it to read."};
    return std::nullopt;
  }
  const bool has_signature = *kind == Kind::Pdf || *kind == Kind::Docx || *kind == Kind::Epub ||
                             *kind == Kind::Pptx || *kind == Kind::Rtf;
  if (!has_signature) return std::nullopt;
  std::string head(4096, '\0');
  {
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was read, so a short file isn't padded with zero bytes.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  }
  // Opened at the first question and kept for the following ones; files that don't begin as a ZIP
  // never cause an open.
  std::optional<ZipNames> zip;
  const auto has_entry = [&](std::string_view name) {
    if (!zip) zip.emplace(file);
    return zip->has(name);
  };
  // Any recognised kind will do, not just the declared one: an HTML page named "report.pdf"
  // passes, a ZIP of photos under that name is refused.
  if (kind_of_content(head, has_entry)) return std::nullopt;
  return ContentRefusal{ContentRefusal::Why::OtherKind, label + " can't be read as " +
                                                            upper_ascii(kind_name(*kind)) +
                                                            ": its content is of another kind."};
}

namespace detail {

Reader reader_for(Kind kind) { return info(kind).reader; }

}  // namespace detail

}  // namespace sonvera::convert
