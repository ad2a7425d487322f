// Rich text, presentations, old Office files and Mobipocket e-books, and the
// table of accepted kinds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "convert/convert.hpp"
#include "convert/kinds.hpp"
#include "zip_builder.hpp"

namespace sonvera::convert {
namespace {

// Binary mode keeps the bytes of the old formats unchanged on every platform. A file that cannot
// be opened gives an empty string here, not an error, so a wrong fixture path shows up only later,
// in the test that uses it.
std::string read_fixture(const std::string& name) {
  std::ifstream f(std::filesystem::path(SONVERA_FIXTURES_DIR) / name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Nested chapters are listed in line with the others, so a comparison of titles checks their order
// but not their depth.
std::vector<std::string> titles(const Document& doc) {
  std::vector<std::string> out;
  for (const auto* c : flatten_chapters(doc)) out.push_back(c->title);
  return out;
}

// Each chapter ends in one line break, while paragraphs within a chapter are separated by a blank
// line. An exact comparison therefore also shows where one chapter stops and the next starts.
// Titles are left out.
std::string all_text(const Document& doc) {
  std::string out;
  for (const auto* c : flatten_chapters(doc)) out += c->text() + "\n";
  return out;
}

// ------------------------------------------------------------ real files

struct FixtureCase {
  // Used three times: to find the file, as the name given to extract_document, and, with its dots
  // replaced, as the name of the test.
  const char* file;
  const char* type;  // media type as a browser would send it
  // Serves only to ask whether the converter for this kind is installed; the kind that was
  // recognised is checked through document_type.
  Kind kind;
  const char* document_type;
  // Left empty, it turns the check of the chapter titles off, as for memo.doc.
  std::vector<std::string> chapters;
  std::vector<std::string> phrases;  // must appear in the narrated text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixtureCase. Without it, a failing case would be shown as a dump of the bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class RealFile : public testing::TestWithParam<FixtureCase> {};

TEST_P(RealFile, ReadsTextAndChapters) {
  const auto& c = GetParam();
  // Has to come before the extraction: GTEST_SKIP returns from the test, so a machine without the
  // optional program reports a skip instead of a failure.
  if (const auto program = missing_converter(c.kind))
    GTEST_SKIP() << c.file << ": the optional converter " << *program << " is not installed";
  const auto doc = extract_document(read_fixture(c.file), c.type, c.file);
  EXPECT_EQ(doc.document_type, c.document_type);
  if (!c.chapters.empty()) {
    EXPECT_EQ(titles(doc), c.chapters);
  }
  const std::string text = all_text(doc);
  // Phrases are looked for one by one, so their order and the text around them are not checked.
  // The whole text is printed on a failure, as the phrase alone would not show what was read
  // instead.
  for (const auto& p : c.phrases) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
}

// Shared by the RTF and the DOC memo, so both readers must produce the same sentences, including
// the é.
const std::vector<std::string> kMemoText = {
    "The river was high after the rain. Café owners swept their steps.",
    "We counted twelve herons between the bridges.",
    "Clouds gathered over the hills, and the light turned grey."};
// Shared by the PPTX and the PPT slides in the same way.
const std::vector<std::string> kSlideText = {"Sow the beans in April.", "Water them every morning.",
                                             "Pick the squash before the frost."};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealFile,
    testing::Values(FixtureCase{"memo.rtf",
                                "application/rtf",
                                Kind::Rtf,
                                "rtf",
                                {"Morning Walk", "Evening Return"},
                                kMemoText},
                    FixtureCase{"memo.doc", "application/msword", Kind::Doc, "doc", {}, kMemoText},
                    FixtureCase{
                        "slides.pptx",
                        "application/vnd.openxmlformats-officedocument.presentationml.presentation",
                        Kind::Pptx,
                        "pptx",
                        {"Spring Planting", "Autumn Harvest"},
                        kSlideText},
                    FixtureCase{"slides.ppt",
                                "application/vnd.ms-powerpoint",
                                Kind::Ppt,
                                "ppt",
                                {"Spring Planting", "Autumn Harvest"},
                                kSlideText},
                    FixtureCase{"small.mobi",
                                "",
                                Kind::Mobi,
                                "mobi",
                                {"The Lighthouse", "The Storm"},
                                {"The keeper lit the lamp at dusk. Ships passed safely.",
                                 "Waves broke over the pier all night."}}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "memo.rtf"
      // becomes "memo_rtf". Keeping the extension matters, since names must be unique and memo.rtf
      // and memo.doc would otherwise clash.
      std::string n = info.param.file;
      for (auto& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

// ------------------------------------------------------------------- RTF

TEST(Rtf, BodyTextHeadingsAndTitleWithoutControlData) {
  const std::string rtf =
      R"({\rtf1\ansi\ansicpg1252\uc1{\fonttbl{\f0 Times New Roman;}}{\colortbl;\red0\green0\blue0;})"
      R"({\*\generator Writer;}{\stylesheet{\ql Normal;}{\s1\ql heading 1;}{\s2 heading 2;}})"
      R"({\info{\title Trip Report}{\author Someone}})"
      R"(\pard\plain Before the first heading.\par)"
      R"(\pard\s1 Arrival\par)"
      R"(\pard We reached the caf\'e9 at noon\emdash tired.{\footnote Not narrated.}\par)"
      R"(\pard\s2 Details\par)"
      R"(\pard Price: 5\u8364? each{\*\bkmkstart x}, see {\field{\*\fldinst HYPERLINK "x"}{\fldrslt the list}}.\par)"
      R"({\pict\pngblip 89504e47}\pard\outlinelevel0 Departure\par)"
      R"(\pard Home again \{at last\}.\par})";
  const auto doc = extract_document(rtf, "", "trip.rtf");
  EXPECT_EQ(doc.document_type, "rtf");
  EXPECT_EQ(doc.title, "Trip Report");
  // Text before the first heading gets a chapter of its own under the document's title. "Arrival"
  // and "Details" are headings through their styles, "Departure" only through its outline level,
  // so both ways have to work.
  EXPECT_EQ(titles(doc),
            (std::vector<std::string>{"Trip Report", "Arrival", "Details", "Departure"}));
  const std::string text = all_text(doc);
  EXPECT_EQ(text,
            "Before the first heading.\n"
            "We reached the café at noon\u2014tired.\n"
            "Price: 5\u20AC each, see the list.\n"
            "Home again {at last}.\n");
}

// The media type and the file name both say RTF, yet neither makes up for the wrong opening word
// "\rtx1".
TEST(Rtf, DamagedHeaderIsRefused) {
  EXPECT_THROW((void)extract_document("{\\rtx1 nothing}", "application/rtf", "x.rtf"),
               ConvertError);
}

// ------------------------------------------------------------------ PPTX

using test_zip::Entries;
using test_zip::make_zip;

// Makes one slide shape with one a:p element for each string. A null type leaves the placeholder
// element out, which gives an ordinary text box. The strings go in unescaped, so they must not
// contain "&" or "<".
std::string shape(const char* ph_type, const std::vector<std::string>& paras) {
  std::string s = "<p:sp><p:nvSpPr><p:cNvPr id=\"1\" name=\"s\"/><p:cNvSpPr/><p:nvPr>";
  if (ph_type != nullptr) s += std::string("<p:ph type=\"") + ph_type + "\"/>";
  s += "</p:nvPr></p:nvSpPr><p:txBody>";
  for (const auto& p : paras) s += "<a:p><a:r><a:t>" + p + "</a:t></a:r></a:p>";
  return s + "</p:txBody></p:sp>";
}

// Declares the a and p prefixes that the output of shape() relies on; those fragments are not
// valid XML names without this wrapper.
std::string slide(const std::string& shapes) {
  return R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
         "<p:cSld><p:spTree>" +
         shapes + "</p:spTree></p:cSld></p:sld>";
}

// The slide list names relationship ids, and the relationships name the files. The list runs rId7,
// rId3, rId4, which leads to slide2, slide1, slide3, so sorting by file name or by id would give
// the wrong order. One target starts with a slash and counts from the root of the archive; the
// others are relative to the ppt folder.
TEST(Pptx, SlidesInListOrderWithTitlesAsChapters) {
  const Entries entries = {
      {"ppt/presentation.xml",
       R"(<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
       R"(<p:sldIdLst><p:sldId id="256" r:id="rId7"/><p:sldId id="257" r:id="rId3"/>)"
       R"(<p:sldId id="258" r:id="rId4"/></p:sldIdLst></p:presentation>)"},
      {"ppt/_rels/presentation.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
       R"(<Relationship Id="rId3" Target="slides/slide1.xml"/>)"
       R"(<Relationship Id="rId4" Target="/ppt/slides/slide3.xml"/>)"
       R"(<Relationship Id="rId7" Target="slides/slide2.xml"/></Relationships>)"},
      {"ppt/slides/slide1.xml",
       slide(shape("title", {"Second"}) + shape(nullptr, {"Body of the second."}) +
             shape("sldNum", {"2"}))},
      {"ppt/slides/slide2.xml",
       slide(shape("ctrTitle", {"First", "Part"}) + shape("body", {"One.", "Two."}))},
      {"ppt/slides/slide3.xml", slide(shape(nullptr, {"No title here."}))},
      {"docProps/core.xml",
       R"(<cp:coreProperties xmlns:cp="x" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
       R"(<dc:title>Deck</dc:title></cp:coreProperties>)"},
  };
  const auto doc = extract_document(make_zip(entries), "", "deck.pptx");
  EXPECT_EQ(doc.document_type, "pptx");
  EXPECT_EQ(doc.title, "Deck");
  // The two paragraphs of the first title are joined by a space, and a slide without a title is
  // named by its number.
  EXPECT_EQ(titles(doc), (std::vector<std::string>{"First Part", "Second", "Slide 3"}));
  // Titles are not repeated in the text, and the "2" from the slide number placeholder must not be
  // read out after the second slide's body.
  EXPECT_EQ(all_text(doc), "One.\n\nTwo.\nBody of the second.\nNo title here.\n");
}

// The archive itself is sound but has no ppt/presentation.xml, so there is no list to take slides
// from. That has to raise an error and not pass as an empty presentation.
TEST(Pptx, ArchiveWithoutSlideListIsBroken) {
  EXPECT_THROW((void)extract_document(make_zip({{"ppt/other.xml", "<x/>"}}), "", "x.pptx"),
               ConvertError);
}

}  // namespace
}  // namespace sonvera::convert
