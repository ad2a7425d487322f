/*
 * Turns a raw e-mail into a Message, and a Message into a web page for conversion. Parsing splits
 * each entity into headers and body, walks nested MIME parts recursively and fills one shared
 * Message with plain text, HTML and attachments. Transfer encoding is undone before the character
 * set is converted, since the set describes the decoded bytes. The page is built from the plain
 * text once quotes and signature are gone, and from the HTML part when no text remains. Splitting
 * works on views into the input, while the Message holds its own strings, so the input need only
 * outlive the parsing call.
 */
#include "convert/readers/mail.hpp"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "convert/readers/xml_tree.hpp"
#include "convert/text.hpp"
#include "util/text.hpp"

namespace sonvera::convert::mail {

namespace {

namespace cd = detail;
using detail::lower_ascii;
using detail::trimmed;

using Headers = std::vector<std::pair<std::string, std::string>>;

// The views point into text, and read_entity relies on that to turn a line back into an offset.
// Line ends may be LF or CRLF. A final line break yields one more empty line: "a\n" gives "a" and
// "".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Header block and body of an entity.
std::pair<std::string_view, std::string_view> split_entity(std::string_view raw) {
  // Looks for the first line break followed by an empty line, in LF or CRLF form. For "A:
  // b\r\n\r\nHi" the head is "A: b\r", whose stray CR lines_of removes later, and the body is
  // "Hi".
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\n') continue;
    std::size_t j = i + 1;
    if (j < raw.size() && raw[j] == '\r') ++j;
    if (j < raw.size() && raw[j] == '\n') return {raw.substr(0, i), raw.substr(j + 1)};
    if (j == raw.size()) return {raw.substr(0, i), {}};
  }
  if (raw.starts_with("\n") || raw.starts_with("\r\n")) return {{}, raw};
  // Without an empty line everything is header and the body is empty.
  return {raw, {}};
}

// Header values are text like any other: bytes that are not UTF-8 (a file
// name sent in Latin-1, say) are read as such, so every name and subject
// taken from them is well-formed.
Headers parse_headers(std::string_view block) {
  Headers out;
  for (auto line : lines_of(block)) {
    if (line.empty()) continue;
    // A line starting with white space continues the previous header and is joined to it with one
    // space. With no header before it, it is treated like any other line.
    if ((line.front() == ' ' || line.front() == '\t') && !out.empty()) {
      out.back().second += ' ' + trimmed(line);  // folded continuation
      continue;
    }
    const auto colon = line.find(':');
    // Lines without a colon are dropped, not treated as an error.
    if (colon == std::string_view::npos) continue;
    out.emplace_back(lower_ascii(trimmed(line.substr(0, colon))), trimmed(line.substr(colon + 1)));
  }
  // Runs after folding, so each value is judged and converted as a whole.
  for (auto& [name, value] : out) {
    if (!util::is_utf8(name)) name = cd::latin1_to_utf8(name);
    if (!util::is_utf8(value)) value = cd::latin1_to_utf8(value);
  }
  return out;
}

// Returns the first header of that name, or "" when there is none. Names are stored in lower case,
// so ask in lower case.
std::string header(const Headers& h, std::string_view name) {
  for (const auto& [k, v] : h)
    if (k == name) return v;
  return {};
}

// A parameter of a structured header ("boundary", "charset", "filename").
std::string param(std::string_view value, std::string_view name) {
  // Starts after the first semicolon, past the main value. The name must be given in lower case,
  // as keys are lowered before comparing; an absent parameter gives "".
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = value.substr(pos + 1);
    const auto eq = rest.find('=');
    if (eq == std::string_view::npos) break;
    const std::string key = lower_ascii(trimmed(rest.substr(0, eq)));
    rest = rest.substr(eq + 1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
      rest.remove_prefix(1);
    std::string v;
    std::size_t used = 0;
    if (!rest.empty() && rest.front() == '"') {
      std::size_t i = 1;
      for (; i < rest.size() && rest[i] != '"'; ++i) {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value.
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        v.push_back(rest[i]);
      }
      // Counts the closing quote too, so the search for the next semicolon begins behind the
      // string and one inside the quotes separates nothing. With no closing quote this is one past
      // the end, hence the std::min below.
      used = i + 1;
    } else {
      used = std::min(rest.find(';'), rest.size());
      v = trimmed(rest.substr(0, used));
    }
    if (key == name) return v;
    const auto next = rest.find(';', std::min(used, rest.size()));
    if (next == std::string_view::npos) break;
    // rest is always a tail of value, so the difference in size is its offset, and adding next
    // gives the semicolon's place in value.
    pos = value.size() - rest.size() + next;
  }
  return {};
}

std::string media_type(std::string_view content_type) {
  return lower_ascii(trimmed(content_type.substr(0, content_type.find(';'))));
}

// Accepts the standard and the URL alphabet in one table and skips any other character, so damaged
// input gives some bytes instead of an error.
std::string base64_decode(std::string_view in) {
  static const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : in) {
    const int v = value(c);
    if (v < 0) continue;  // line breaks, padding
    // Older bits run off the top of buf harmlessly, since only the lowest bits are read. "TWE="
    // gives 19, 22, 4: after two values 12 bits are held and the top 8 are 77, "M"; after the
    // third come 97, "a", and two bits left over, which are dropped.
    buf = (buf << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buf >> bits) & 0xFF));
    }
  }
  return out;
}

// Takes either letter case; -1 marks a character that is no hex digit.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// With underscore_is_space it reads the header variant, where "_" stands for a space; bodies pass
// false and keep underscores. An "=" that starts neither a soft break nor two hex digits is kept
// as it is.
std::string quoted_printable_decode(std::string_view in, bool underscore_is_space) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '=' && i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r')) {
      i += in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n' ? 2 : 1;  // soft break
    } else if (c == '=' && i + 2 < in.size() && hex(in[i + 1]) >= 0 && hex(in[i + 2]) >= 0) {
      // "=E9" gives 14 * 16 + 9 = 233, one byte that is still in the part's own character set.
      out.push_back(static_cast<char>(hex(in[i + 1]) * 16 + hex(in[i + 2])));
      i += 2;
    } else if (c == '_' && underscore_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Bytes in a declared character set → UTF-8. Non-UTF-8 sets are read as
// Latin-1, which covers the Western sets senders mostly declare.
std::string to_utf8(std::string_view bytes, std::string_view charset) {
  const std::string cs = lower_ascii(charset);
  if (cs.empty() || cs == "utf-8" || cs == "utf8" || cs == "us-ascii")
    return cd::decode_text(bytes);
  return cd::latin1_to_utf8(bytes);
}

// RFC 2047 encoded words in a header ("=?utf-8?B?…?=").
std::string decode_words(std::string_view value) {
  std::string out;
  std::size_t i = 0;
  bool last_was_word = false;
  std::string pending_space;
  while (i < value.size()) {
    const auto start = value.find("=?", i);
    if (start == std::string_view::npos) {
      out += pending_space;
      out += value.substr(i);
      break;
    }
    const auto q1 = value.find('?', start + 2);
    const auto q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
    // The search starts behind the third question mark; otherwise that mark and the "=" of an
    // encoded first character, as in "?Q?=41?=", would pass for the end.
    const auto end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
    // An unfinished word is kept as plain text along with everything after it.
    if (end == std::string_view::npos) {
      out += pending_space;
      out += value.substr(i);
      break;
    }
    std::string_view between = value.substr(i, start - i);
    // White space between two encoded words is not part of the text.
    const bool only_space = trimmed(between).empty();
    if (!(last_was_word && only_space)) out += between;
    const std::string charset = std::string(value.substr(start + 2, q1 - start - 2));
    const char enc = static_cast<char>(std::toupper(static_cast<unsigned char>(value[q1 + 1])));
    const std::string_view text = value.substr(q2 + 1, end - q2 - 1);
    const std::string bytes =
        enc == 'B' ? base64_decode(text) : quoted_printable_decode(text, true);
    // The set may carry a language tag after "*", as in "utf-8*en", which is cut off here.
    out += to_utf8(bytes, charset.substr(0, charset.find('*')));
    last_was_word = true;
    i = end + 2;
  }
  return out;
}

// Undoes only the transfer encoding; the character set is left to the caller, because attachments
// must stay as bytes. Any other encoding name means the body is taken as it stands.
std::string decode_body(std::string_view body, const Headers& h) {
  const std::string cte = lower_ascii(header(h, "content-transfer-encoding"));
  if (cte == "base64") return base64_decode(body);
  if (cte == "quoted-printable") return quoted_printable_decode(body, false);
  return std::string(body);
}

// Reads one entity and, for a multipart, each part between delimiters. Every level writes to the
// same out, so whichever text part comes first in the message wins. The depth limit of 16 bounds
// the recursion on deeply nested input.
void read_entity(std::string_view raw, Message& out, int depth) {
  const auto [head, body] = split_entity(raw);
  const Headers h = parse_headers(head);
  const std::string content_type = header(h, "content-type");
  // A part that declares no type counts as plain text.
  const std::string type = content_type.empty() ? "text/plain" : media_type(content_type);
  const std::string disposition = header(h, "content-disposition");
  std::string file_name = decode_words(param(disposition, "filename"));
  // Some parts carry their name only as a parameter of the content type, so that is the second
  // choice.
  if (file_name.empty()) file_name = decode_words(param(content_type, "name"));

  if (type.starts_with("multipart/") && depth < 16) {
    const std::string boundary = param(content_type, "boundary");
    if (boundary.empty()) return;
    const std::string delimiter = "--" + boundary;
    std::optional<std::size_t> part_start;
    for (auto line : lines_of(body)) {
      // Valid because the line is a view into body. The offset is needed to cut the part out with
      // its line breaks untouched.
      const std::size_t line_start = static_cast<std::size_t>(line.data() - body.data());
      if (line.starts_with(delimiter)) {
        // part_start is unset until the first delimiter, so any text in front of the parts is
        // ignored. Empty parts are passed over as well.
        if (part_start && line_start > *part_start) {
          // The line break before a delimiter belongs to the delimiter.
          std::size_t end = line_start;
          // Takes off one line break, LF or CRLF: from "Hi\r\n--b" the part is "Hi". The
          // comparisons with part_start keep end from moving in front of the part.
          if (end > *part_start && body[end - 1] == '\n') --end;
          if (end > *part_start && body[end - 1] == '\r') --end;
          read_entity(body.substr(*part_start, end - *part_start), out, depth + 1);
        }
        // A delimiter followed by "--" closes the multipart; whatever comes after it is not read.
        if (trimmed(line.substr(delimiter.size())) == "--") return;
        const auto next = body.find('\n', line_start);
        // Content begins on the line after the delimiter, or at the end of the body if no line
        // follows.
        part_start = next == std::string_view::npos ? body.size() : next + 1;
      }
    }
    return;
  }
  if (type == "message/rfc822" && depth < 16 && lower_ascii(disposition).find("attachment") == 0 &&
      file_name.empty()) {
    // The decoded copy is a temporary that lives until the call returns, which is enough because
    // out stores strings of its own.
    read_entity(decode_body(body, h), out, depth + 1);  // a forwarded message: its text counts
    return;
  }
  // A file name makes a part an attachment even when it is marked inline, so a named text file
  // does not become the message's text.
  const bool attachment = lower_ascii(disposition).starts_with("attachment") || !file_name.empty();
  const std::string decoded = decode_body(body, h);
  // The emptiness test lets the first part with content win; later text parts without a name are
  // left out.
  if (!attachment && type == "text/plain" && out.text.empty()) {
    out.text = to_utf8(decoded, param(content_type, "charset"));
  } else if (!attachment && type == "text/html" && out.html.empty()) {
    out.html = to_utf8(decoded, param(content_type, "charset"));
  } else if (attachment) {
    // Attachments keep their decoded bytes with no character set conversion.
    out.attachments.push_back({file_name, type, decoded});
  }
}

bool is_reply_header(std::string_view line) {
  const std::string t = trimmed(line);
  return (t.starts_with("On ") && t.ends_with("wrote:")) || t == "-----Original Message-----" ||
         (t.starts_with("Le ") && t.ends_with("a écrit :")) ||
         (t.starts_with("Am ") && t.ends_with("schrieb:"));
}

// The leading dash is required, so a sentence that merely mentions a forwarded message is not
// taken for the marker.
bool is_forward_marker(std::string_view line) {
  const std::string t = lower_ascii(trimmed(line));
  return t.find("forwarded message") != std::string::npos && t.starts_with("-");
}

bool is_header_line(std::string_view line) {
  static const char* const kNames[] = {"from:", "date:", "sent:", "subject:", "to:", "cc:"};
  const std::string t = lower_ascii(trimmed(line));
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return t.starts_with(n); });
}

// Markers are in lower case because values are lowered first, and they match anywhere in a class
// or id, so a value listing several classes is caught too.
bool is_quote_or_signature(const xmlNode* n) {
  if (n->type != XML_ELEMENT_NODE) return false;
  const std::string name = lower_ascii(reinterpret_cast<const char*>(n->name));
  if (name == "blockquote") return true;
  for (const char* a : {"class", "id"}) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    if (v == nullptr) continue;
    const std::string value = lower_ascii(reinterpret_cast<const char*>(v));
    xmlFree(v);
    for (const char* marker : {"gmail_quote", "gmail_signature", "moz-signature", "moz-cite-prefix",
                               "yahoo_quoted", "divrplyfwdmsg", "signature"}) {
      if (value.find(marker) != std::string::npos) return true;
    }
  }
  return false;
}

void remove_quotes(xmlNode* n) {
  while (n != nullptr) {
    // Fetched before the node may be freed, since its next pointer is gone afterwards.
    xmlNode* next = n->next;
    if (is_quote_or_signature(n)) {
      // Unlinking comes before freeing so that the tree keeps no pointer to the freed node. The
      // whole subtree goes with it, which is why only kept nodes are descended into.
      xmlUnlinkNode(n);
      xmlFreeNode(n);
    } else {
      remove_quotes(n->children);
    }
    n = next;
  }
}

}  // namespace

Message parse_message(std::string_view raw) {
  Message m;
  // The outermost headers are read here for subject and sender; read_entity parses them again for
  // the content type.
  const Headers h = parse_headers(split_entity(raw).first);
  m.subject = cd::normalize_space(decode_words(header(h, "subject")));
  m.from = decode_words(header(h, "from"));
  read_entity(raw, m, 0);
  return m;
}

// Quoted lines are left out one by one, while a signature or reply header ends the text. "Hi\n>
// old\n-- \nAnn" becomes "Hi\n".
std::string strip_quoted_text(std::string_view text) {
  std::vector<std::string> kept;
  const auto lines = lines_of(text);
  // Set from a forward marker until its header block ends, at an empty line or at the first line
  // that is no header.
  bool in_forward_headers = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line == "-- " || line == "--") break;  // the signature follows
    if (is_reply_header(line)) break;          // the quoted original follows
    // A reply header wrapped over two lines: "On Mon, … Ann <ann@x>" + "wrote:".
    if (trimmed(line).starts_with("On ") && i + 1 < lines.size() &&
        trimmed(lines[i + 1]) == "wrote:")
      break;
    if (trimmed(line).starts_with("____") && i + 1 < lines.size() && is_header_line(lines[i + 1]))
      break;  // a mail program's line above the quoted original's headers
    if (is_forward_marker(line)) {
      in_forward_headers = true;
      continue;
    }
    if (in_forward_headers) {
      if (is_header_line(line)) continue;
      if (trimmed(line).empty()) {
        in_forward_headers = false;
        continue;
      }
      // The line that ended the block is content, so it goes on to the checks below and is not
      // skipped.
      in_forward_headers = false;
    }
    if (trimmed(line).starts_with(">")) continue;
    kept.emplace_back(line);
  }
  while (!kept.empty() && trimmed(kept.back()).empty()) kept.pop_back();
  std::string out;
  for (const auto& l : kept) out += l + "\n";
  return out;
}

// Parses the page, removes the quote and signature elements and writes the tree back out. The
// result is a whole document, from which message_page takes the body.
std::string strip_quoted_html(std::string_view html) {
  // Past a page's size the reader refuses the message anyway: no need to
  // parse it twice.
  if (html.size() > ReadLimits{}.max_part_bytes) return std::string(html);
  // The encoding is given outright because the text was already converted to UTF-8 when the
  // message was read, whatever its meta tag says.
  detail::xml::DocPtr doc(htmlReadMemory(
      html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
      HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER));
  if (!doc) return {};
  xmlNode* root = xmlDocGetRootElement(doc.get());
  remove_quotes(root);
  xmlChar* out = nullptr;
  int size = 0;
  htmlDocDumpMemoryFormat(doc.get(), &out, &size, 0);
  std::string result = out != nullptr ? std::string(reinterpret_cast<char*>(out), size) : "";
  // The dump's buffer belongs to the caller and has been copied into result; freeing null is
  // harmless.
  xmlFree(out);
  return result;
}

std::string message_page(const Message& message) {
  const std::string title = message.subject.empty() ? "E-mail" : message.subject;
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                     util::xml_escape(title) + "</title></head><body><h1>" +
                     util::xml_escape(title) + "</h1>";
  const std::string text = strip_quoted_text(message.text);
  // The test looks at the cleaned text, so a plain part made up only of quotes gives way to the
  // HTML. With neither part, the page has just its title and heading.
  if (!cd::normalize_space(text).empty() || message.html.empty()) {
    // Paragraphs are separated by blank lines; lines within one join.
    std::string para;
    const auto flush = [&] {
      if (!cd::normalize_space(para).empty()) page += "<p>" + util::xml_escape(para) + "</p>";
      para.clear();
    };
    for (auto line : lines_of(text)) {
      if (trimmed(line).empty()) {
        flush();
      } else {
        // "one\ntwo\n\nthree" becomes the paragraphs "one two" and "three".
        para += (para.empty() ? "" : " ") + trimmed(line);
      }
    }
    // The last paragraph may have no empty line after it.
    flush();
    return page + "</body></html>";
  }
  // Only an HTML part: its cleaned body goes inside ours.
  std::string cleaned = strip_quoted_html(message.html);
  // The position is found in a lowered copy but used on the original, so lowering must not change
  // the length. Without a body tag the cleaned HTML is inserted whole.
  const auto body_open = lower_ascii(cleaned).find("<body");
  if (body_open != std::string::npos) {
    const auto open_end = cleaned.find('>', body_open);
    const auto body_close = lower_ascii(cleaned).rfind("</body>");
    if (open_end != std::string::npos)
      cleaned = cleaned.substr(
          open_end + 1,
          (body_close == std::string::npos ? cleaned.size() : body_close) - open_end - 1);
  }
  return page + cleaned + "</body></html>";
}

}  // namespace sonvera::convert::mail
