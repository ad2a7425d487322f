// Word and e-book documents, built here as small archives.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "convert/convert.hpp"
#include "convert/readers/zip_reader.hpp"
#include "zip_builder.hpp"

namespace sonvera::convert {
namespace {

using test_zip::Entries;
using test_zip::make_zip;

// Builds one w:p holding a single run. A null style leaves out w:pPr, which makes a plain body
// paragraph. The text goes into the XML unescaped, and the entity test relies on this to get
// references such as &co; into the markup; a caller who wants a literal & or < has to write it as
// an entity.
std::string para(const char* style, const char* text) {
  std::string p = "<w:p>";
  if (style != nullptr) p += std::string("<w:pPr><w:pStyle w:val=\"") + style + "\"/></w:pPr>";
  return p + "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// The Title paragraph becomes the document's title and opens no chapter. Words before the first
// Heading1 still get a chapter of their own, so the body gives three: the opening, Sales and
// Costs. Details, a Heading2, hangs under Sales as a child.
TEST(Docx, StylesGiveTitleAndChapters) {
  // The hand-written paragraph tests how runs join: "Split " and "runs" meet with no space added,
  // w:tab reads as one space, and w:delText is left out. That gives "Split runs join.", a second
  // paragraph of Sales after a blank line.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
      para("Title", "Quarterly Notes") + para(nullptr, "Opening words.") +
      para("Heading1", "Sales") + para(nullptr, "Sales rose. They rose a lot.") +
      "<w:p><w:r><w:t>Split </w:t></w:r><w:r><w:t>runs</w:t><w:tab/><w:t>join.</w:t></w:r>"
      "<w:r><w:delText>gone</w:delText></w:r></w:p>" +
      para("Heading2", "Details") + para(nullptr, "Fine print.") + para("Heading1", "Costs") +
      para(nullptr, "Costs fell.") + "</w:body></w:document>";
  const auto bytes = make_zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", body}});
  const auto doc = extract_document(bytes, "", "report.docx");
  EXPECT_EQ(doc.document_type, "docx");
  EXPECT_EQ(doc.title, "Quarterly Notes");
  // The size is asserted, not just expected, because the lines below index into chapters; a
  // shorter vector must end the test here before they read past its end.
  ASSERT_EQ(doc.chapters.size(), 3u);
  EXPECT_EQ(doc.chapters[0].text(), "Opening words.");
  EXPECT_EQ(doc.chapters[1].title, "Sales");
  EXPECT_EQ(doc.chapters[1].text(), "Sales rose. They rose a lot.\n\nSplit runs join.");
  ASSERT_EQ(doc.chapters[1].children.size(), 1u);
  EXPECT_EQ(doc.chapters[1].children[0].title, "Details");
  EXPECT_EQ(doc.chapters[2].title, "Costs");
}

// Wraps ready-made w:p markup in a whole document.xml. The argument has to be well-formed and use
// the w: prefix, which is bound here on the root element.
std::string docx_body(const std::string& paragraphs) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         paragraphs + "</w:body></w:document>";
}

// Writes the begin mark, the instruction, the separate mark and the result, but no end mark. The
// caller adds kFieldEnd where the field should close, which lets a result run into the next
// paragraph or hold another field. The result must be whole runs, since it is placed beside runs
// and not inside one.
std::string field(const char* instruction, const std::string& result) {
  return std::string(
             "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
             "xml:space=\"preserve\">") +
         instruction + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
         result;
}
// Closes the innermost field still open, so a nested field needs one of these for itself and
// another for the field around it.
const char* kFieldEnd = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// Contents entries come in four guises here: a TOCHeading paragraph, a TOC field, a gallery block
// and a TOC1 paragraph. All of them must vanish without leaving an untitled chapter in front, so
// chapter 0 has to be "Name".
TEST(Docx, ContentsFieldsAndStylesAreNotRead) {
  const std::string body = docx_body(
      para("TOCHeading", "Contents") +
      // A contents field whose result runs over two paragraphs.
      "<w:p>" + field(" TOC \\o \"1-3\" \\h ", "<w:r><w:t>Name 2</w:t></w:r>") + "</w:p>" +
      "<w:p><w:r><w:t>Synopsis 2</w:t></w:r>" + kFieldEnd + "</w:p>" +
      "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/></w:docPartObj>"
      "</w:sdtPr><w:sdtContent>" +
      para(nullptr, "Gallery entry 3") + "</w:sdtContent></w:sdt>" +
      para("TOC1", "Styled entry 4") + para("Heading1", "Name") +
      // Other fields keep their result.
      "<w:p><w:r><w:t xml:space=\"preserve\">On page </w:t></w:r>" +
      field(" PAGE ", "<w:r><w:t>7</w:t></w:r>") + kFieldEnd + "<w:r><w:t>.</w:t></w:r></w:p>" +
      para("Heading1", "Synopsis") + para(nullptr, "Usage."));
  const auto doc = extract_document(make_zip({{"word/document.xml", body}}), "", "m.docx");
  ASSERT_EQ(doc.chapters.size(), 2u);
  EXPECT_EQ(doc.chapters[0].title, "Name");
  // The PAGE field's result, 7, stays in the sentence while its instruction text does not, so a
  // field is dropped for being a contents field and not for being a field.
  EXPECT_EQ(doc.chapters[0].text(), "On page 7.");
  EXPECT_EQ(doc.chapters[1].text(), "Usage.");
}

TEST(Docx, FieldsInsideAContentsFieldAndFieldsLeftOpenKeepTheirPlace) {
  // These 2,000 fields are opened one inside the other and get neither a separate nor an end mark.
  // A reader that waited for their ends would lose the rest of the document.
  std::string many_open;
  for (int i = 0; i < 2000; ++i) many_open += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  // The end mark after "Entry 9" closes just the inner PAGEREF, so "Entry 10" still belongs to the
  // contents and is dropped as well. The second end mark closes the TOC field, and reading starts
  // again at "After. ", whose trailing space is trimmed.
  const std::string body =
      docx_body("<w:p>" +
                field(" TOC \\o ", field(" PAGEREF x ", "<w:r><w:t>Entry 9</w:t></w:r>") +
                                       kFieldEnd + "<w:r><w:t>Entry 10</w:t></w:r>") +
                kFieldEnd + "<w:r><w:t xml:space=\"preserve\">After. </w:t></w:r></w:p>" + "<w:p>" +
                many_open + "<w:r><w:t>Still read.</w:t></w:r></w:p>");
  const auto doc = extract_document(make_zip({{"word/document.xml", body}}), "", "f.docx");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "After.\n\nStill read.");
}

TEST(Docx, TextAfterAnEntityReferenceIsKept) {
  // The DOCTYPE declares co as plain text and leak as an outside file; x and mdash are not
  // declared at all. The text expected is "Acme" for co, a dash for mdash and nothing for x or
  // leak, with the words after each reference kept. The two spaces left around &x; shrink to one.
  const std::string body =
      "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE w:document ["
      "<!ENTITY co \"Acme\"><!ENTITY leak SYSTEM \"file:///etc/hostname\">]>"
      "<w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
      para(nullptr, "Start &x; end &amp; &co; &mdash; &leak;done.") + para(nullptr, "Next.") +
      "</w:body></w:document>";
  const auto doc = extract_document(make_zip({{"word/document.xml", body}}), "", "e.docx");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Start end & Acme \xE2\x80\x94 done.\n\nNext.");
}

// The archive itself is well formed but has no word/document.xml. That must raise ConvertError and
// not pass as an empty document.
TEST(Docx, ArchiveWithoutBodyIsBroken) {
  const auto bytes = make_zip({{"word/other.xml", "<x/>"}});
  EXPECT_THROW((void)extract_document(bytes, "", "x.docx"), ConvertError);
}

// The reader goes from container.xml to the package file, then through the spine to the pages. The
// manifest lists c2 before c1 while the spine has c1 first, so the chapter order checked below can
// come from the spine alone.
TEST(Epub, SpineOrderTocTitlesAndMetadata) {
  // The hrefs are relative to OEBPS, the folder of content.opf, and not to the archive root.
  // Chapter titles come from the nav list: "Chapter One" wins over the page's own title "one", and
  // the #start fragment must not keep the second link from matching its page. The nav page is not
  // in the spine and gives no chapter.
  const Entries entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml",
       R"(<?xml version="1.0"?><container xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
          <rootfiles><rootfile full-path="OEBPS/content.opf"/></rootfiles></container>)"},
      {"OEBPS/content.opf",
       R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf"
          xmlns:dc="http://purl.org/dc/elements/1.1/"><metadata><dc:title>A Small Book</dc:title>
          <dc:language>en-US</dc:language></metadata><manifest>
          <item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>
          <item id="c2" href="text/two.xhtml" media-type="application/xhtml+xml"/>
          <item id="c1" href="text/one.xhtml" media-type="application/xhtml+xml"/></manifest>
          <spine><itemref idref="c1"/><itemref idref="c2"/></spine></package>)"},
      {"OEBPS/nav.xhtml",
       R"(<html xmlns="http://www.w3.org/1999/xhtml"><body><nav><ol>
          <li><a href="text/one.xhtml">Chapter One</a></li>
          <li><a href="text/two.xhtml#start">Chapter Two</a></li></ol></nav></body></html>)"},
      {"OEBPS/text/one.xhtml",
       R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>one</title></head><body>
          <p>It was a dark night.</p><p>The end of one.</p></body></html>)"},
      {"OEBPS/text/two.xhtml",
       R"(<html xmlns="http://www.w3.org/1999/xhtml"><body><p>Morning came.</p></body></html>)"},
  };
  const auto doc = extract_document(make_zip(entries), "application/epub+zip", "book.epub");
  EXPECT_EQ(doc.document_type, "epub");
  EXPECT_EQ(doc.title, "A Small Book");
  EXPECT_EQ(doc.language, "en-US");
  ASSERT_EQ(doc.chapters.size(), 2u);
  EXPECT_EQ(doc.chapters[0].title, "Chapter One");
  EXPECT_EQ(doc.chapters[0].text(), "It was a dark night.\n\nThe end of one.");
  EXPECT_EQ(doc.chapters[1].title, "Chapter Two");
  EXPECT_EQ(doc.chapters[1].text(), "Morning came.");
}

// An e-book of one page, the bare minimum around it.
std::string one_page_epub(const std::string& xhtml) {
  // The files sit at the archive root with no mimetype entry, namespaces, title or nav list, so
  // tests built on this also show that the reader copes without them.
  return make_zip(
      {{"META-INF/container.xml",
        R"(<container><rootfiles><rootfile full-path="c.opf"/></rootfiles></container>)"},
       {"c.opf", R"(<package><manifest><item id="p" href="p.xhtml"/></manifest>
                   <spine><itemref idref="p"/></spine></package>)"},
       {"p.xhtml", xhtml}});
}

TEST(Epub, TextAfterAnEntityReferenceIsKept) {
  // The same rules as for Word text, now in an XHTML page. The reference to leak stands between
  // the dash and a space, so dropping it must leave that one space before "done."
  const auto doc = extract_document(
      one_page_epub(
          R"(<?xml version="1.0"?><!DOCTYPE html [<!ENTITY leak SYSTEM "file:///etc/hostname">]>
          <html xmlns="http://www.w3.org/1999/xhtml"><body><p>Start &x; end &amp; &mdash;&leak; done.</p>
          <p>Next.</p></body></html>)"),
      "application/epub+zip", "b.epub");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Start end & \xE2\x80\x94 done.\n\nNext.");
}

TEST(Epub, APageTheSpineNamesManyTimesIsReadOnce) {
  std::string spine;
  // Even turns name q and odd turns p, five times each, which puts repeats and alternation in one
  // spine.
  for (int i = 0; i < 10; ++i) spine += i % 2 ? "<itemref idref=\"p\"/>" : "<itemref idref=\"q\"/>";
  // Items p and q have different ids and differently spelled hrefs, yet "./p.xhtml" and "p.xhtml"
  // are one page. Repeats therefore have to be found by the resolved path; comparing ids or raw
  // hrefs would read the page twice.
  const Entries entries = {
      {"META-INF/container.xml",
       R"(<container><rootfiles><rootfile full-path="c.opf"/></rootfiles></container>)"},
      {"c.opf", R"(<package><manifest><item id="p" href="p.xhtml"/><item id="q" href="./p.xhtml"/>
                   </manifest><spine>)" +
                    spine + "</spine></package>"},
      {"p.xhtml", "<html><body><p>Only once.</p></body></html>"},
  };
  const auto doc = extract_document(make_zip(entries), "application/epub+zip", "b.epub");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Only once.");
}

TEST(Epub, ReadingStopsPastTheWordCapWithAReason) {
  std::string paragraph = "<p>";
  for (int i = 0; i < 100; ++i) paragraph += "w ";
  paragraph += "</p>";
  std::string page = "<html><body>";
  for (int i = 0; i < 11; ++i) page += paragraph;  // 1,100 words
  page += "</body></html>";
  // One page of 1,100 words fits under the cap of 2,000 and the second brings the sum to 2,200, so
  // the test passes only if words are counted across pages.
  const Entries entries = {
      {"META-INF/container.xml",
       R"(<container><rootfiles><rootfile full-path="c.opf"/></rootfiles></container>)"},
      {"c.opf", R"(<package><manifest><item id="a" href="a.xhtml"/><item id="b" href="b.xhtml"/>
                   </manifest><spine><itemref idref="a"/><itemref idref="b"/></spine></package>)"},
      {"a.xhtml", page},
      {"b.xhtml", page},
  };
  ReadLimits limits;
  limits.max_words = 2000;
  try {
    (void)extract_document(make_zip(entries), "application/epub+zip", "long.epub", limits);
    // Reached only when nothing was thrown. Without it a reader that ignored the cap would pass
    // the test unnoticed.
    ADD_FAILURE() << "a document of 2,200 words was read whole";
  } catch (const ConvertError& e) {
    // Matching the message, with the number in it, tells this refusal from any other ConvertError,
    // such as one for a broken archive.
    EXPECT_NE(std::string(e.what()).find("more than the limit of 2000 words"), std::string::npos)
        << e.what();
  }
}

TEST(Zip, EveryReadCountsAgainstTheArchiveBudget) {
  const std::string kb(1000, 'k');
  const auto bytes = make_zip({{"a", kb}, {"b", kb}, {"big", kb + kb}});
  struct Row {
    std::vector<std::string> reads;
    bool refused;
  };
  const std::vector<Row> rows = {
      {{"a", "b"}, false},        // 2000 of 2500
      {{"a", "a", "b"}, true},    // a second read costs again
      {{"big"}, true},            // over the cap for one entry
      {{"missing", "a"}, false},  // absent entries cost nothing
  };
  for (const auto& row : rows) {
    // The two limits are 1,500 bytes for one entry and 2,500 for all reads together. Reading a, a
    // and b comes to 3,000 and is refused, though the two distinct entries hold just 2,000. A new
    // reader for each row starts the count at zero.
    detail::ZipReader zip(bytes, {1500, 2500});
    std::string refusal;
    // The first refusal ends the row's reads. The string stays empty if all reads pass, and so it
    // serves as both the flag and the message below.
    try {
      for (const auto& name : row.reads) (void)zip.read(name);
    } catch (const ConvertError& e) {
      refusal = e.what();
    }
    SCOPED_TRACE(row.reads.size());
    EXPECT_EQ(!refusal.empty(), row.refused) << refusal;
    if (row.refused) {
      EXPECT_NE(refusal.find("too large to convert"), std::string::npos);
    }
  }
}

TEST(Epub, ListingsAnnouncedNotSpelled) {
  // The line breaks inside the raw string are test data: the first listing counts as three lines
  // because of them, so it must not be re-indented or joined. The one-line listing, "make", is
  // read out as it stands.
  const auto doc = extract_document(
      one_page_epub(R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><body>
          <p>Example 3 shows it:</p><pre><code>int a;
int b;
return a &lt; b;</code></pre><pre>make</pre></body></html>)"),
      "application/epub+zip", "b.epub");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Example 3 shows it:\n\nCode listing, 3 lines.\n\nmake");
}

}  // namespace
}  // namespace sonvera::convert
