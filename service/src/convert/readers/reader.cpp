// Which reader a document goes to, and what every reader's document gets
// once read.
#include "convert/readers/reader.hpp"

#include <string>

#include "convert/text.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;

// Last path segment of a file name or URL, without query or fragment.
std::string base_name(std::string_view name) {
  const auto cut = name.find_first_of("?#");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  return std::string(name);
}

std::string extension_of(std::string_view name) {
  const std::string base = base_name(name);
  const auto dot = base.find_last_of('.');
  if (dot == std::string::npos) return {};
  return lower_ascii(std::string_view(base).substr(dot + 1));
}

// A readable title from a file name: no extension, separators as spaces.
std::string title_from_name(std::string_view name) {
  std::string base = detail::percent_decode(base_name(name), true);
  const auto dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0 && base.size() - dot <= 6) base.resize(dot);
  for (auto& c : base)
    if (c == '_' || c == '-') c = ' ';
  if (!detail::is_valid_utf8(base)) base = detail::latin1_to_utf8(base);
  return detail::normalize_space(base);
}

// The kind the bytes themselves show, whatever they were called.
std::optional<Kind> sniff(std::string_view bytes) {
  if (bytes.substr(0, 5) == "%PDF-") return Kind::Pdf;
  if (bytes.size() > 1024 && bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos)
    return Kind::Pdf;  // some writers put junk before the header
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    // The first entry of an e-book is its uncompressed "mimetype" file.
    if (bytes.size() >= 58 && bytes.substr(30, 8) == "mimetype" &&
        bytes.substr(38, 20) == "application/epub+zip")
      return Kind::Epub;
    if (bytes.find("word/document.xml") != std::string_view::npos) return Kind::Docx;
    if (bytes.find("ppt/presentation.xml") != std::string_view::npos) return Kind::Pptx;
    if (bytes.find("META-INF/container.xml") != std::string_view::npos) return Kind::Epub;
    return std::nullopt;
  }
  if (bytes.substr(0, 5) == "{\\rtf") return Kind::Rtf;
  if (bytes.size() >= 68 && bytes.substr(60, 8) == "BOOKMOBI") return Kind::Mobi;
  const std::string head = lower_ascii(bytes.substr(0, 2048));
  if (head.find("<!doctype html") != std::string::npos || head.find("<html") != std::string::npos)
    return Kind::Html;
  return std::nullopt;
}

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
  if (const auto kind = sniff(source.bytes)) return kind;
  if (const auto kind = kind_of_media_type(source.content_type, Names::Readable)) return kind;
  if (const auto kind = kind_of_extension(extension_of(source.name), Names::Readable)) return kind;
  const std::string t = lower_ascii(source.content_type);
  if ((t.empty() || t.starts_with("text/") || t.find("octet-stream") != std::string::npos) &&
      looks_like_text(source.bytes))
    return Kind::Txt;
  return std::nullopt;
}

// The first pages read hold the first chapter: another one begins after
// it, or it already says `ms` at the estimated pace (with room for the
// estimate being short: a preview stops only after the sentence that
// reaches its length).
bool holds_first_chapter(const Document& doc, std::int64_t ms) {
  const auto chapters = flatten_chapters(doc);
  if (chapters.empty()) return false;
  if (chapters.size() > 1) return true;
  return model::estimated_audio_ms(chapters.front()->word_count()) >= ms + ms / 4;
}

}  // namespace

namespace detail {

Document document_from(const Extracted& extracted) {
  Document doc;
  doc.title = normalize_space(extracted.title);
  doc.pdf_title = doc.title;
  doc.language = extracted.language;
  doc.chapters = build_chapters(extracted.blocks, doc.title);
  return doc;
}

}  // namespace detail

Document extract_document(std::string_view bytes, std::string_view content_type,
                          std::string_view file_name_or_url, const ExtractOptions& options) {
  if (bytes.empty()) throw ConvertError(ConvertError::Kind::Empty, "The document is empty");
  detail::Source source{bytes, content_type, file_name_or_url};
  const auto kind = kind_of(source);
  if (!kind)
    throw ConvertError(
        ConvertError::Kind::Unsupported,
        "Unsupported document type" +
            (content_type.empty() ? std::string() : " (" + std::string(content_type) + ")"));
  // What every reader's document gets once read, its opening too.
  const auto finish = [&](Document& doc) {
    doc.document_type = kind_name(*kind);
    if (doc.title.empty()) doc.title = title_from_name(file_name_or_url);
    if (doc.title.empty()) doc.title = "Untitled";
    if (doc.language.empty()) doc.language = "en";
    for (auto& c : doc.chapters)
      if (c.title == "Untitled") c.title = doc.title;
  };
  if (options.on_opening) {
    source.offer_opening = [&](Document opening) {
      if (!holds_first_chapter(opening, options.opening_ms)) return false;
      finish(opening);
      options.on_opening(opening);
      return true;
    };
  }
  Document doc = detail::reader_for(*kind)(source);
  finish(doc);
  return doc;
}

}  // namespace sonvera::convert
