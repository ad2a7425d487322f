/*
 * Checks how media types and file names map to document kinds, and what a user is told when a file
 * is refused. Uploads go by a narrow set of names, while Names::Readable adds further ones met on
 * the web. The tests compare both sets on the same names and then go back from kinds to media
 * types and extensions.
 */
#include "convert/kinds.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "convert/convert.hpp"

namespace sonvera::convert {
namespace {

// Type or name alone is enough. Letter case and anything after a ';' in the type are ignored, and
// application/octet-stream leaves the choice to the name, so "book.mobi" is still Mobi.
TEST(Kinds, AcceptedByExtensionOrTypeIgnoringCase) {
  const struct {
    const char* type;
    const char* name;
    std::optional<Kind> kind;
  } cases[] = {
      {"", "Notes.TXT", Kind::Txt},
      {"text/plain", "notes", Kind::Txt},
      {"", "deck.PpTx", Kind::Pptx},
      {"APPLICATION/MSWORD", "x", Kind::Doc},
      {"text/rtf", "letter", Kind::Rtf},
      {"application/rtf; charset=x", "letter", Kind::Rtf},
      {"", "page.htm", Kind::Html},
      {"application/octet-stream", "book.mobi", Kind::Mobi},
      {"application/vnd.oasis.opendocument.text", "essay.odt", std::nullopt},
      {"application/postscript", "paper.ps", std::nullopt},
      {"", "archive.tar.gz", std::nullopt},
      {"", "no-extension", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepted_kind(c.type, c.name), c.kind) << c.type << " " << c.name;
  }
}

TEST(Kinds, RefusalNamesTheKindOrTheMissingProgram) {
  const auto odt = refusal_reason("application/vnd.oasis.opendocument.text", "essay.odt");
  ASSERT_TRUE(odt);
  EXPECT_NE(odt->find("ODT files can't be converted"), std::string::npos) << *odt;
  EXPECT_FALSE(refusal_reason("application/pdf", "paper.pdf"));
  // These kinds depend on a converter program, so the result varies with the machine. The test
  // holds either way: a reason must be given exactly when missing_converter reports one, and it
  // must name the program.
  for (Kind k : {Kind::Doc, Kind::Ppt, Kind::Mobi}) {
    const auto reason = refusal_reason("", std::string("x.") + std::string(kind_name(k)));
    EXPECT_EQ(reason.has_value(), missing_converter(k).has_value());
    if (reason) {
      EXPECT_NE(reason->find(*program_for(k)), std::string::npos) << *reason;
    }
  }
}

TEST(Kinds, WebNamesAreReadButNotAcceptedForUploads) {
  const struct {
    const char* type;
    const char* extension;
    std::optional<Kind> kind;
  } cases[] = {
      {"application/xhtml+xml", "xhtml", Kind::Html},
      {"application/x-pdf", "", Kind::Pdf},
      {"text/markdown", "md", Kind::Txt},
      {"", "text", Kind::Txt},
  };
  for (const auto& c : cases) {
    // An empty type or extension means that the row does not test that side.
    if (*c.type) {
      EXPECT_EQ(kind_of_media_type(c.type, Names::Readable), c.kind) << c.type;
      // Without Names::Readable the same name must give no kind; that default is what keeps it out
      // of uploads.
      EXPECT_EQ(kind_of_media_type(c.type), std::nullopt) << c.type;
    }
    if (*c.extension) {
      EXPECT_EQ(kind_of_extension(c.extension, Names::Readable), c.kind) << c.extension;
      EXPECT_EQ(kind_of_extension(c.extension), std::nullopt) << c.extension;
      EXPECT_TRUE(refusal_reason("", std::string("notes.") + c.extension)) << c.extension;
    }
  }
  // With no media type given, the kind comes from the .md ending of the address passed as the
  // name.
  const auto doc = extract_document("# Notes\n\nRead as text.\n", "", "https://x.test/notes.md");
  EXPECT_EQ(doc.document_type, "txt");
}

// Names that uploads do not accept, such as notes.md, fall back to application/octet-stream,
// although the readers would take that one as text.
TEST(Kinds, AFileNameGivesItsKindsOwnMediaType) {
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"paper.PDF", "application/pdf"},
      {"letter.rtf", "application/rtf"},
      {"deck.ppt", "application/vnd.ms-powerpoint"},
      {"page.htm", "text/html"},
      {"book.mobi", "application/x-mobipocket-ebook"},
      {"notes.md", "application/octet-stream"},
      {"no-extension", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(media_type_for_name(c.name), c.type) << c.name;
  // Round trip for each listed kind: its own media type must lead back to it under the narrow
  // upload names, and kind_name must also work as a file extension. A new kind belongs in this
  // list.
  for (Kind k : {Kind::Pdf, Kind::Docx, Kind::Doc, Kind::Epub, Kind::Mobi, Kind::Html, Kind::Txt,
                 Kind::Ppt, Kind::Pptx, Kind::Rtf}) {
    EXPECT_EQ(kind_of_media_type(media_type_of(k)), k) << kind_name(k);
    EXPECT_EQ(accepted_kind("", std::string("x.") + std::string(kind_name(k))), k) << kind_name(k);
  }
}

}  // namespace
}  // namespace sonvera::convert
