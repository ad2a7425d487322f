// Reading a saved e-mail (RFC 5322 with MIME parts) for conversion: its text,
// without quoted replies and signatures, and its attachments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonvera::convert::mail {

struct Attachment {
  std::string file_name;
  std::string content_type;  // lower case, without parameters
  std::string bytes;         // decoded
};

struct Message {
  std::string subject;  // decoded, UTF-8
  std::string from;
  std::string text;  // first text/plain body part, UTF-8; empty when none
  std::string html;  // first text/html body part, UTF-8; empty when none
  std::vector<Attachment> attachments;
};

// Never throws on malformed input: what cannot be read is left out.
Message parse_message(std::string_view raw);

// Plain text without quoted lines, reply headers ("On … wrote:"), the quoted
// original below them, and the signature after a "-- " line. Forwarded
// messages keep their content; only their header block is dropped.
std::string strip_quoted_text(std::string_view text);

// HTML without quoted replies (blockquote and the usual quote containers) and
// signature blocks (the usual containers of mail programs).
std::string strip_quoted_html(std::string_view html);

// The message as one web page for conversion: the subject as its title and
// heading, the cleaned text (or, without a text part, the cleaned HTML).
std::string message_page(const Message& message);

}  // namespace sonvera::convert::mail
