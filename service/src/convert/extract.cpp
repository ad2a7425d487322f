// Format detection and plain-text reading.
#include <algorithm>
#include <cctype>
#include <string>

#include "internal.hpp"
#include "reading_rules.hpp"

namespace sonvera::convert {

namespace {

using detail::lower_ascii;
using detail::trimmed;

enum class Format { Unknown, Pdf, Html, Text, Docx, Epub, Rtf, Pptx, Doc, Ppt, Mobi };

// Last path segment of a file name or URL, without query or fragment.
std::string base_name(std::string_view name) {
  // The query goes first, so a slash inside it can't be taken for a path separator:
  // "docs/report.pdf?from=a/b" gives "report.pdf".
  const auto cut = name.find_first_of("?#");
  if (cut != std::string_view::npos) name = name.substr(0, cut);
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  return std::string(name);
}

// Lower case and without the dot, the form from_extension compares against; empty when the name
// has no dot.
std::string extension_of(std::string_view name) {
  const std::string base = base_name(name);
  const auto dot = base.find_last_of('.');
  if (dot == std::string::npos) return {};
  return lower_ascii(std::string_view(base).substr(dot + 1));
}

// A readable title from a file name: no extension, separators as spaces.
std::string title_from_name(std::string_view name) {
  // Decoding comes after the path is cut, so an escaped slash stays part of the name.
  std::string base = detail::percent_decode(base_name(name), true);
  const auto dot = base.find_last_of('.');
  // Only a short ending counts as an extension: the dot and at most five characters.
  // "Report.xhtml" is cut (12 - 6 = 6), while "v2. Final notes" stays whole (15 - 2 = 13). A dot
  // in first place is kept, so the title can't be cut to nothing.
  if (dot != std::string::npos && dot > 0 && base.size() - dot <= 6) base.resize(dot);
  for (auto& c : base)
    if (c == '_' || c == '-') c = ' ';
  // Percent escapes can produce bytes in any encoding, so validity is checked on the decoded name.
  if (!detail::is_valid_utf8(base)) base = detail::latin1_to_utf8(base);
  return detail::normalize_space(base);
}

// Recognises a format from its signature alone. Unknown is not a failure: extract_document then
// turns to the content type and the extension.
Format sniff(std::string_view bytes) {
  if (bytes.substr(0, 5) == "%PDF-") return Format::Pdf;
  if (bytes.size() > 1024 && bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos)
    return Format::Pdf;  // some writers put junk before the header
  // ZIP containers share this signature. A local file header puts the entry name at offset 30, so
  // an 8-byte "mimetype" with no extra field is followed by its 20 bytes of content at 38, which
  // makes 58 bytes in all.
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    // The first entry of an e-book is its uncompressed "mimetype" file.
    if (bytes.size() >= 58 && bytes.substr(30, 8) == "mimetype" &&
        bytes.substr(38, 20) == "application/epub+zip")
      return Format::Epub;
    // Entry names are stored uncompressed in a ZIP, so a plain search finds them without
    // unpacking.
    if (bytes.find("word/document.xml") != std::string_view::npos) return Format::Docx;
    if (bytes.find("ppt/presentation.xml") != std::string_view::npos) return Format::Pptx;
    if (bytes.find("META-INF/container.xml") != std::string_view::npos) return Format::Epub;
    return Format::Unknown;
  }
  if (bytes.substr(0, 5) == "{\\rtf") return Format::Rtf;
  if (bytes.size() >= 68 && bytes.substr(60, 8) == "BOOKMOBI") return Format::Mobi;
  const std::string head = lower_ascii(bytes.substr(0, 2048));
  if (head.find("<!doctype html") != std::string::npos || head.find("<html") != std::string::npos)
    return Format::Html;
  return Format::Unknown;
}

// Parameters and letter case are ignored: "Text/HTML; charset=utf-8" is compared as "text/html".
// Generic types such as application/octet-stream give Unknown, which lets the extension decide.
Format from_content_type(std::string_view ct) {
  const std::string t = trimmed(lower_ascii(ct.substr(0, ct.find(';'))));
  if (t == "application/pdf" || t == "application/x-pdf") return Format::Pdf;
  if (t == "text/html" || t == "application/xhtml+xml") return Format::Html;
  if (t == "text/plain" || t == "text/markdown") return Format::Text;
  if (t == "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
    return Format::Docx;
  if (t == "application/epub+zip") return Format::Epub;
  if (t == "application/rtf" || t == "text/rtf") return Format::Rtf;
  if (t == "application/vnd.openxmlformats-officedocument.presentationml.presentation")
    return Format::Pptx;
  if (t == "application/msword") return Format::Doc;
  if (t == "application/vnd.ms-powerpoint") return Format::Ppt;
  if (t == "application/x-mobipocket-ebook") return Format::Mobi;
  return Format::Unknown;
}

Format from_extension(std::string_view ext) {
  if (ext == "pdf") return Format::Pdf;
  if (ext == "html" || ext == "htm" || ext == "xhtml") return Format::Html;
  if (ext == "txt" || ext == "text" || ext == "md") return Format::Text;
  if (ext == "docx") return Format::Docx;
  if (ext == "epub") return Format::Epub;
  if (ext == "rtf") return Format::Rtf;
  if (ext == "pptx") return Format::Pptx;
  if (ext == "doc") return Format::Doc;
  if (ext == "ppt") return Format::Ppt;
  if (ext == "mobi") return Format::Mobi;
  return Format::Unknown;
}

// Judges the first 4096 bytes. One zero byte rules text out, and other control characters may make
// up at most one percent: 40 pass in a full sample (4000 <= 4096), 41 do not.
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

}  // namespace

namespace detail {

// Decodes in a single pass, so "%2B" gives a plus sign that is not turned into a space afterwards.
// An incomplete or malformed escape is copied as it stands: "100%" is unchanged.
std::string percent_decode(std::string_view s, bool plus_is_space) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else if (plus_is_space && s[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  // Surrogates are not characters and have no valid UTF-8 form, so a lone one left by decode_text
  // becomes the replacement character.
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Text of unknown encoding → UTF-8 (BOMs honoured; invalid UTF-8 read as Latin-1).
std::string decode_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const bool le = bytes.substr(0, 2) == "\xFF\xFE";
  const bool be = bytes.substr(0, 2) == "\xFE\xFF";
  if (le || be) {
    std::string out;
    // Starts behind the two BOM bytes; an odd byte at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto b0 = static_cast<unsigned char>(bytes[i]);
      const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
      unsigned cp = le ? (b0 | (b1 << 8)) : ((b0 << 8) | b1);
      // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600. Without a matching low half, i does not move on, so the next unit
      // is read on its own.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
        const auto c0 = static_cast<unsigned char>(bytes[i + 2]);
        const auto c1 = static_cast<unsigned char>(bytes[i + 3]);
        const unsigned lo = le ? (c0 | (c1 << 8)) : ((c0 << 8) | c1);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      append_utf8(out, cp);
    }
    return out;
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return latin1_to_utf8(bytes);
}

// Turns plain text into heading and paragraph blocks. Lines gather in para until a blank line, a
// heading or the end of the text makes flush() emit them as one block. Plain text has no pages, so
// each block is given page 1.
Extracted extract_text_blocks(std::string_view bytes) {
  const std::string text = decode_text(bytes);
  Extracted out;
  std::vector<std::string> lines;
  {
    std::size_t start = 0;
    while (start <= text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
  const bool has_blank = std::any_of(lines.begin(), lines.end(),
                                     [](const std::string& l) { return trimmed(l).empty(); });
  std::vector<std::string> para;
  // Emits the gathered lines as one block and empties para. With nothing gathered it adds no
  // block, so calling it repeatedly does no harm. It has to run before a heading is added, or the
  // text above that heading would land below it.
  const auto flush = [&] {
    if (para.size() == 1) {
      // A line standing alone may be a numbered, "Chapter" or ALL-CAPS heading.
      if (const int level = plain_heading_level(para.front()); level > 0) {
        out.blocks.push_back({level, normalize_space(para.front()), 1, {}});
        para.clear();
        return;
      }
    }
    std::string text;
    for (const auto& l : para) text += l + ' ';
    if (!trimmed(text).empty()) out.blocks.push_back({0, normalize_space(text), 1, {}});
    para.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trimmed(lines[i]);
    if (line.empty()) {
      flush();
      continue;
    }
    // Markdown-style headings: "# Title".
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    // The space is required, so "#tag" stays text while "## Setup" becomes a level 2 heading
    // "Setup". Seven or more hashes are text too.
    if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ') {
      flush();
      out.blocks.push_back({static_cast<int>(hashes), trimmed(line.substr(hashes + 1)), 1, {}});
      continue;
    }
    // A title underlined with "===" or "---".
    if (i + 1 < lines.size()) {
      // This needs a look at the following line before the current one joins para, otherwise the
      // title would be merged into the paragraph above it. The extra ++i below skips the underline
      // so it isn't read as text.
      if (const int level = underline_level(lines[i + 1], line); level > 0) {
        flush();
        out.blocks.push_back({level, normalize_space(line), 1, {}});
        ++i;
        continue;
      }
    }
    para.push_back(line);
    if (!has_blank) flush();  // one paragraph per line when the text has no blank lines
  }
  // The last paragraph may have no blank line after it.
  flush();
  return out;
}

}  // namespace detail

// Picks the format from the bytes first, then the content type, then the extension, and tries
// plain text last. The PDF reader returns a finished Document; the other readers return blocks,
// which build_chapters turns into the chapter tree further down.
Document extract_document(std::string_view bytes, std::string_view content_type,
                          std::string_view file_name_or_url) {
  if (bytes.empty()) throw ConvertError(ConvertError::Kind::Empty, "The document is empty");
  Format format = sniff(bytes);
  if (format == Format::Unknown) format = from_content_type(content_type);
  if (format == Format::Unknown) format = from_extension(extension_of(file_name_or_url));
  if (format == Format::Unknown) {
    const std::string t = lower_ascii(content_type);
    if ((t.empty() || t.starts_with("text/") || t.find("octet-stream") != std::string::npos) &&
        looks_like_text(bytes))
      format = Format::Text;
  }

  Document doc;
  detail::Extracted ex;
  switch (format) {
    case Format::Pdf:
      doc = detail::extract_pdf(bytes);
      break;
    case Format::Html:
      doc.document_type = "html";
      ex = detail::extract_html_blocks(bytes, false);
      break;
    case Format::Text:
      doc.document_type = "txt";
      ex = detail::extract_text_blocks(bytes);
      break;
    case Format::Docx:
      doc.document_type = "docx";
      ex = detail::extract_docx(bytes);
      break;
    case Format::Epub:
      doc.document_type = "epub";
      ex = detail::extract_epub(bytes);
      break;
    case Format::Rtf:
      doc.document_type = "rtf";
      ex = detail::extract_rtf(bytes);
      break;
    case Format::Pptx:
      doc.document_type = "pptx";
      ex = detail::extract_pptx(bytes);
      break;
    case Format::Doc:
      doc.document_type = "doc";
      ex = detail::extract_with_converter(Kind::Doc, bytes);
      break;
    case Format::Ppt:
      doc.document_type = "ppt";
      ex = detail::extract_with_converter(Kind::Ppt, bytes);
      break;
    case Format::Mobi:
      doc.document_type = "mobi";
      ex = detail::extract_with_converter(Kind::Mobi, bytes);
      break;
    case Format::Unknown:
      throw ConvertError(
          ConvertError::Kind::Unsupported,
          "Unsupported document type" +
              (content_type.empty() ? std::string() : " (" + std::string(content_type) + ")"));
  }
  if (format != Format::Pdf) {
    doc.title = detail::normalize_space(ex.title);
    // Copied before build_chapters runs, because that call may fill an empty doc.title from the
    // first heading, and pdf_title is meant for the title the source itself carries.
    doc.pdf_title = doc.title;
    doc.language = ex.language;
    doc.chapters = detail::build_chapters(ex.blocks, doc.title);
  }
  // Fallbacks run from best to worst: a title found by the reader or in a heading, then the file
  // name, then a fixed word.
  if (doc.title.empty()) doc.title = title_from_name(file_name_or_url);
  if (doc.title.empty()) doc.title = "Untitled";
  if (doc.language.empty()) doc.language = "en";
  // build_chapters names a chapter "Untitled" when neither it nor the document had a title at that
  // point. The file name may have supplied one since, so this must come after the fallbacks above.
  for (auto& c : doc.chapters)
    if (c.title == "Untitled") c.title = doc.title;
  return doc;
}

}  // namespace sonvera::convert
