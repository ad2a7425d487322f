// Saved e-mails: MIME structure, encodings, quoted replies and signatures.
#include "convert/readers/mail.hpp"

#include <gtest/gtest.h>

#include "convert/convert.hpp"
#include "util/text.hpp"

namespace sonvera::convert::mail {
namespace {

// A reply with a quoted original, as text and HTML, and a PDF attachment.
const char* const kReply =
    "From: Ann <ann@example.org>\r\n"
    "Subject: =?UTF-8?B?Q2Fmw6k=?= =?UTF-8?Q?_notes?=\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed;\r\n"
    "\tboundary=\"outer\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--outer\r\n"
    "Content-Type: multipart/alternative; boundary=inner\r\n"
    "\r\n"
    "--inner\r\n"
    "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "The caf=E9 opens at nine. We should meet there before the long walk to the=\r\n"
    " harbour.\r\n"
    "\r\n"
    "Bring the maps.\r\n"
    "\r\n"
    "On Mon, 3 Mar 2025 at 10:00, Bob <bob@example.org> wrote:\r\n"
    "> Where do we meet?\r\n"
    "> Tell me soon.\r\n"
    "--inner\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<div>The caf\xC3\xA9 opens at nine.</div><blockquote>Where do we meet?</blockquote>\r\n"
    "--inner--\r\n"
    "--outer\r\n"
    "Content-Type: application/pdf; name=\"plan.pdf\"\r\n"
    "Content-Disposition: attachment; filename=\"plan.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--outer--\r\n";

// Checks what parse_message alone returns, before message_page takes out quotes. The subject is
// two encoded words in different encodings: the white space between them is dropped, and the space
// in the result comes from the underscore in the second.
TEST(Mail, ReadsPartsEncodingsAndAttachments) {
  const Message m = parse_message(kReply);
  EXPECT_EQ(m.subject, "Café notes");
  EXPECT_EQ(m.from, "Ann <ann@example.org>");
  // Covers two steps of the quoted-printable decoding: =E9 is a Latin-1 byte that must end up as
  // UTF-8, and the "=" at the line end joins "the" to " harbour." without a line break. Only the
  // start of the text is compared, so the reply below it is not checked here.
  const std::string first =
      "The café opens at nine. We should meet there before the long walk to the harbour.";
  EXPECT_EQ(m.text.substr(0, first.size()), first);
  // The quoted original is still in the HTML at this stage.
  EXPECT_NE(m.html.find("<blockquote>"), std::string::npos);
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].file_name, "plan.pdf");
  EXPECT_EQ(m.attachments[0].content_type, "application/pdf");
  // Attachment bytes are stored decoded, with the line break that is part of the encoded data.
  EXPECT_EQ(m.attachments[0].bytes, "%PDF-1.4\n");
}

// Whatever bytes a sender puts in names and subjects, what is read of them
// is UTF-8; bytes that are not are read as Latin-1, as mail programs do.
TEST(Mail, NamesAndSubjectsAreUtf8WhateverTheMessageHolds) {
  // An empty attachment field means that the message must have no attachments.
  struct Row {
    const char* name;
    std::string raw;
    std::string subject;
    std::string attachment;
  };
  // Latin-1 bytes turn into two UTF-8 bytes each, FF into C3 BF and E9 into C3 A9. In the second
  // row the part has a name but no disposition, and still counts as an attachment. In the third
  // the encoded word claims to be UTF-8 but its byte is not, so the label gives way to Latin-1.
  const Row rows[] = {
      {"latin-1 file name",
       "Subject: Notes\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
       "Content-Type: text/plain\r\n\r\nHi.\r\n--b\r\nContent-Type: text/plain\r\n"
       "Content-Disposition: attachment; filename=\"notes-\xff.txt\"\r\n\r\nx\r\n--b--\r\n",
       "Notes", "notes-\xC3\xBF.txt"},
      {"latin-1 subject and part name",
       "Subject: Caf\xe9\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
       "Content-Type: text/plain; name=\"r\xe9sum\xe9.txt\"\r\n\r\nx\r\n--b--\r\n",
       "Caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9.txt"},
      {"encoded word that is not utf-8",
       "Subject: =?utf-8?B?/w==?= ok\r\nContent-Type: text/plain\r\n\r\nHi.\r\n", "\xC3\xBF ok",
       ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Message m = parse_message(r.raw);
    EXPECT_EQ(m.subject, r.subject);
    // This loop passes by itself when nothing was attached, so the next line is needed to notice a
    // lost attachment.
    for (const auto& a : m.attachments) EXPECT_EQ(a.file_name, r.attachment);
    EXPECT_EQ(m.attachments.empty(), r.attachment.empty());
    for (const std::string* text : {&m.subject, &m.from, &m.text, &m.html})
      EXPECT_TRUE(util::is_utf8(*text)) << *text;
    for (const auto& a : m.attachments) EXPECT_TRUE(util::is_utf8(a.content_type));
  }
}

// Follows a message the whole way: parse_message splits it, message_page makes an HTML page of it,
// and extract_document reads that page. The sentence about the long walk exists only in the plain
// text part, so the expected result shows that this part was used rather than the HTML one. Bob's
// question and the line introducing it must be gone.
TEST(Mail, PageHoldsTheNewTextOnly) {
  const std::string page = message_page(parse_message(kReply));
  const Document doc = extract_document(page, "text/html", "message.html");
  EXPECT_EQ(doc.title, "Café notes");
  std::string text;
  for (const auto* c : flatten_chapters(doc)) text += c->text();
  EXPECT_EQ(text,
            "The café opens at nine. We should meet there before the long walk to the harbour."
            "\n\nBring the maps.");
}

// The plain text passes through HTML on its way, so message_page has to escape it and
// extract_document has to undo that exactly once. Without the escaping, "<plans>" would be taken
// for a tag and vanish from the title.
TEST(Mail, MarkupCharactersInTheMessageAreReadAsText) {
  const std::string raw =
      "Subject: Tom & Jerry's <plans>\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n\r\n"
      "Isn't 3 < 4 & 5 > \"2\"? Yes.\r\n";
  const Document doc =
      extract_document(message_page(parse_message(raw)), "text/html", "message.html");
  EXPECT_EQ(doc.title, "Tom & Jerry's <plans>");
  std::string text;
  for (const auto* c : flatten_chapters(doc)) text += c->text();
  EXPECT_EQ(text, "Isn't 3 < 4 & 5 > \"2\"? Yes.");
}

TEST(Mail, StripsQuotesSignaturesAndForwardHeaders) {
  // Results are compared to the last line break, so blank lines left above a removed part count as
  // well. New text between two quotes is kept, which means that stripping cannot simply stop at
  // the first ">". A forwarded message is the exception among the separators: its header lines go,
  // but the text under them stays, because it is what was sent on.
  const struct {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"signature", "Hello there.\n-- \nAnn\nPhone 123\n", "Hello there.\n"},
      {"inline quotes", "> old\nNew answer.\n>> older\n", "New answer.\n"},
      {"wrapped reply header", "Yes.\n\nOn Tue, 4 Mar 2025, Bob Long-Name <b@x>\nwrote:\n> q\n",
       "Yes.\n"},
      {"outlook original", "Fine.\n________________\nFrom: Bob\nSent: today\n\nold text\n",
       "Fine.\n"},
      {"original message", "Ok.\n-----Original Message-----\nFrom: Bob\nold\n", "Ok.\n"},
      {"forwarded newsletter",
       "FYI\n\n---------- Forwarded message ---------\nFrom: News <n@x>\nDate: Mon\n"
       "Subject: Issue 5\nTo: me\n\nThe newsletter text.\n",
       "FYI\n\nThe newsletter text.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_quoted_text(c.in), c.out) << c.name;
}

// With no plain text part the HTML is used. "On Mon Bob wrote:" stands outside the inner
// blockquote, so the gmail_quote element must go as a whole, and the last blockquote must go
// although it has no class. The title comes from the Subject line, since the page has none.
TEST(Mail, HtmlOnlyMessageLosesQuotesAndSignature) {
  const std::string raw =
      "Subject: Only HTML\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
      "<html><body><p>Keep this.</p><div class=\"gmail_quote\">On Mon Bob wrote:"
      "<blockquote>old</blockquote></div><div class=\"gmail_signature\">Ann</div>"
      "<blockquote>other</blockquote></body></html>";
  const Document doc = extract_document(message_page(parse_message(raw)), "text/html", "m.html");
  std::string text;
  for (const auto* c : flatten_chapters(doc)) text += c->text();
  EXPECT_EQ(text, "Keep this.");
  EXPECT_EQ(doc.title, "Only HTML");
}

}  // namespace
}  // namespace sonvera::convert::mail
