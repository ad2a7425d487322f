// Which reader a document goes to, and what every reader's document gets
// once read.
#include "convert/readers/reader.hpp"

#include <string>

#include "convert/text.hpp"
#include "util/text.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;

// Last path segment of a file name or URL, without query or fragment.
std::string base_name(std::string_view name) {
  // The query and fragment go first, since they may hold slashes of their own: "a/b.txt?p=x/y"
  // gives "b.txt", not "y".
  const auto cut = name.find_first_of("?#");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  return std::string(name);
}

// The extension without its dot, in lower case: "Report.PDF" gives "pdf". Empty when the base name
// has no dot or ends in one.
std::string extension_of(std::string_view name) {
  const std::string base = base_name(name);
  const auto dot = base.find_last_of('.');
  if (dot == std::string::npos) return {};
  return lower_ascii(std::string_view(base).substr(dot + 1));
}

// A readable title from a file name: no extension, separators as spaces.
std::string title_from_name(std::string_view name) {
  // Decoded only after the split, so a %2F or %3F inside the name is not taken for a separator or
  // a query.
  std::string base = detail::percent_decode(base_name(name), true);
  const auto dot = base.find_last_of('.');
  // Only a short tail counts as an extension: "notes.docx" loses its last 5 bytes,
  // "v1.Introduction" keeps its 13. A leading dot stays, or nothing would be left.
  if (dot != std::string::npos && dot > 0 && base.size() - dot <= 6) base.resize(dot);
  for (auto& c : base)
    if (c == '_' || c == '-') c = ' ';
  if (!util::is_utf8(base)) base = detail::latin1_to_utf8(base);
  return detail::normalize_space(base);
}

// A title within the limit: cut at the last word that fits, and marked
// as cut.
std::string within_title_limit(std::string title) {
  if (util::utf8_length(title) <= model::kMaxTitleChars) return title;
  std::size_t chars = 0, cut = 0, last_space = 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // Continuation bytes are not counted, so both cut points fall on the first byte of a character
    // and the resize splits none.
    if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;
    // One character is kept back for the ellipsis: with a limit of 10, the cut lands where the
    // tenth character starts.
    if (chars == model::kMaxTitleChars - 1) {
      cut = i;
      break;
    }
    if (title[i] == ' ') last_space = i;
    ++chars;
  }
  title.resize(last_space > 0 ? last_space : cut);
  return title + "\xE2\x80\xA6";  // …
}

// One NUL in the first 4096 bytes rules text out; other control characters may be 1 in 100. Of a
// full 4096 bytes, 40 pass and 41 do not.
bool looks_like_text(std::string_view bytes) {
  const auto head = bytes.substr(0, 4096);
  std::size_t control = 0;
  for (char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return false;
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f') ++control;
  }
  return control * 100 <= head.size();
}

// The bytes' own signature wins, then the type they came with, then the
// name; an unnamed text is read as plain text.
std::optional<Kind> kind_of(const detail::Source& source) {
  const auto in_archive = [&](std::string_view name) {
    return source.bytes.find(name) != std::string_view::npos;
  };
  if (const auto kind = kind_of_content(source.bytes, in_archive)) return kind;
  if (const auto kind = kind_of_media_type(source.content_type, Names::Readable)) return kind;
  if (const auto kind = kind_of_extension(extension_of(source.name), Names::Readable)) return kind;
  const std::string t = lower_ascii(source.content_type);
  if ((t.empty() || t.starts_with("text/") || t.find("octet-stream") != std::string::npos) &&
      looks_like_text(source.bytes))
    return Kind::Txt;
  return std::nullopt;
}

}  // namespace

namespace detail {

Document document_from(const Extracted& extracted, const ReadLimits& limits) {
  Document doc;
  doc.title = normalize_space(extracted.title);
  // Copied before extract_document falls back to the file name, so it stays empty when the
  // document names no title.
  doc.pdf_title = doc.title;
  doc.language = extracted.language;
  doc.chapters = build_chapters(extracted.blocks, doc.title, limits);
  return doc;
}

}  // namespace detail

Document extract_document(std::string_view bytes, std::string_view content_type,
                          std::string_view file_name_or_url, const ReadLimits& limits) {
  if (bytes.empty()) throw ConvertError(ConvertError::Kind::Empty, "The document is empty");
  const detail::Source source{bytes, content_type, file_name_or_url, limits};
  const auto kind = kind_of(source);
  if (!kind)
    throw ConvertError(
        ConvertError::Kind::Unsupported,
        "Unsupported document type" +
            (content_type.empty() ? std::string() : " (" + std::string(content_type) + ")"));
  Document doc = detail::reader_for(*kind)(source);
  doc.document_type = kind_name(*kind);
  // Has to come before the title is cut, which counts characters by their UTF-8 bytes.
  for (std::string* field : {&doc.title, &doc.pdf_title, &doc.language})
    if (!util::is_utf8(*field)) *field = util::repair_utf8(*field);
  if (doc.title.empty()) doc.title = title_from_name(file_name_or_url);
  if (doc.title.empty()) doc.title = "Untitled";
  doc.title = within_title_limit(std::move(doc.title));
  if (doc.language.empty()) doc.language = "en";
  // Runs last, so these chapters get the final title, already cut to the limit.
  for (auto& c : doc.chapters)
    if (c.title == "Untitled") c.title = doc.title;
  return doc;
}

}  // namespace sonvera::convert
