/*
 * Feeds small hand-written HTML pages to extract_document and checks the title, language, chapter
 * tree and paragraph text that come back. A page goes in as a string together with a media type
 * and a file name or address, one of which may be empty. Wanted text is compared exactly, while
 * unwanted text is searched for as a substring, through all_text, in chapter titles as well as
 * bodies. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "convert/convert.hpp"
#include "util/text.hpp"

namespace sonvera::convert {
namespace {

// Titles are put in brackets beside the text, so that a search for unwanted words also catches a
// menu entry or banner that was wrongly turned into a chapter title. Nested chapters are covered
// because the tree is flattened first.
std::string all_text(const Document& doc) {
  std::string out;
  for (const auto* c : flatten_chapters(doc)) out += "[" + c->title + "] " + c->text() + " ";
  return out;
}

TEST(Html, KeepsMainTextAndSkipsScriptsStylesAndNavigation) {
  const std::string page = R"(<!doctype html><html lang="en-GB"><head>
    <title>Page title | Site</title><style>p { color: red }</style>
    <script>var secret = "do not read";</script></head><body>
    <nav><a href="/">Home</a> Menu entry</nav>
    <header>Site banner text</header>
    <p>First paragraph with <b>bold</b> and <a href="#">a link</a>.</p>
    <div role="navigation">Skip me too</div>
    <p>Second paragraph.<br>After a break.</p>
    <noscript>Enable scripts</noscript>
    <footer>Copyright line</footer></body></html>)";
  const auto doc = extract_document(page, "text/html; charset=utf-8", "https://x.test/a");
  EXPECT_EQ(doc.document_type, "html");
  EXPECT_EQ(doc.title, "Page title | Site");
  EXPECT_EQ(doc.language, "en-GB");
  ASSERT_EQ(doc.chapters.size(), 1u);
  const auto& c = doc.chapters[0];
  // Two p elements give three paragraphs, because the br splits the second one. Inline b and a
  // elements split nothing, and text() puts a blank line between paragraphs.
  ASSERT_EQ(c.paragraphs.size(), 3u);
  EXPECT_EQ(c.text(),
            "First paragraph with bold and a link.\n\nSecond paragraph.\n\nAfter a break.");
  for (const char* bad :
       {"secret", "color", "Home", "Menu", "banner", "Skip", "Enable", "Copyright"})
    EXPECT_EQ(all_text(doc).find(bad), std::string::npos) << bad;
}

TEST(Html, ArticleWinsAndHeadingsBecomeNestedChapters) {
  // Gives the article far more text than the sidebar, which holds only two words.
  const std::string filler(300, 'x');
  const std::string page =
      "<html><head><title>T</title></head><body><div class=sidebar>Related links</div>"
      "<article><header><h1>The Article</h1></header><p>Lead text.</p>"
      "<h2>Background</h2><p>Some background.</p><h3>Detail</h3><p>Deep " +
      filler +
      ".</p>"
      "<h2>Results</h2><p>It worked.</p></article></body></html>";
  const auto doc = extract_document(page, "text/html", "");
  // The title element takes precedence over the h1 inside the article.
  EXPECT_EQ(doc.title, "T");
  ASSERT_EQ(doc.chapters.size(), 3u);  // lead text, Background, Results
  EXPECT_EQ(doc.chapters[0].text(), "Lead text.");
  EXPECT_EQ(doc.chapters[1].title, "Background");
  ASSERT_EQ(doc.chapters[1].children.size(), 1u);
  EXPECT_EQ(doc.chapters[1].children[0].title, "Detail");
  // An h3 below an h2 comes out at level 2, so the level is not the number in the tag.
  EXPECT_EQ(doc.chapters[1].children[0].level, 2);
  EXPECT_EQ(doc.chapters[2].title, "Results");
  EXPECT_EQ(all_text(doc).find("Related"), std::string::npos);
}

// With an empty media type, only the file name and the bytes themselves tell what this is. The two
// bytes C3 A9 must come through as one character, and &egrave; must become C3 A8, so that raw and
// escaped letters end up in the same encoding.
TEST(Html, Utf8WithoutDeclaredCharsetAndEntities) {
  const auto doc = extract_document(
      "<html><body><p>Caf\xC3\xA9 &amp; cr&egrave;me.</p></body></html>", "", "page.html");
  EXPECT_EQ(doc.chapters[0].text(), "Caf\xC3\xA9 & cr\xC3\xA8me.");
}

TEST(Html, ChromeMarksTabsAndCaptions) {
  const std::string filler(220, 'w');
  const std::string page =
      "<html><body><a href=\"#main\">Skip to content</a><header><p>Site name</p></header>"
      "<main id=main><article><header><h1>Guide</h1></header>"
      "<p>" +
      filler +
      "</p>"
      "<h2>Events<a class=\"headerlink\" href=\"#events\">#</a></h2>"
      "<p>Listing 2 shows the loop.</p>"
      "<figure><pre>for x in y: print(x)</pre><figcaption>Listing 2. The "
      "loop.</figcaption></figure>"
      "<div role=tablist><button>Python</button><button>Shell</button></div>"
      "<div role=tabpanel><p>Python variant.</p></div>"
      "<div role=tabpanel><p>Shell variant.</p></div>"
      "<h2>Setup<a href=\"#setup\">\xC2\xB6</a></h2><p>Install it.</p>"
      "<div class=\"toc\"><p>Events</p><p>Setup</p></div>"
      "</article></main><footer><p>Copyright</p></footer></body></html>";
  const auto doc = extract_document(page, "text/html", "guide.html");
  // There is no title element here, so the title comes from the h1, which also opens the first
  // chapter.
  EXPECT_EQ(doc.title, "Guide");
  std::vector<std::string> titles;
  for (const auto* c : flatten_chapters(doc)) titles.push_back(c->title);
  // An exact comparison, so the "#" and the pilcrow inside the heading links must be gone from
  // "Events" and "Setup".
  EXPECT_EQ(titles, (std::vector<std::string>{"Guide", "Events", "Setup"}));
  const auto chapters = flatten_chapters(doc);
  // The caption stays although the listing it belongs to is left out, and of the two tab panels
  // only the first is read. The tab buttons leave nothing behind: a stray "Python" would break
  // this comparison, and "Shell" is searched for below.
  EXPECT_EQ(chapters[1]->text(),
            "Listing 2 shows the loop.\n\nListing 2. The loop.\n\nPython variant.");
  EXPECT_EQ(chapters[2]->text(), "Install it.");
  for (const char* bad : {"Skip", "Site name", "Copyright", "print", "Shell"})
    EXPECT_EQ(all_text(doc).find(bad), std::string::npos) << bad;
}

// Without a main or article element the whole body is read, and navigation shows only by its class
// or by being a loose link. The link inside the second paragraph must stay, since dropping it
// would leave "More text."
TEST(Html, WholePageDropsSkipLinksAndManualNavigation) {
  const std::string page =
      "<html><body><a href=\"#c\">Skip to main content</a>"
      "<div class=navheader><a href=p.html>Prev</a> <a href=n.html>Next</a></div>"
      "<p>Body text.</p><p>More <a href=x.html>linked</a> text.</p>"
      "<table class=nav><tr><td>Up</td></tr></table></body></html>";
  const auto doc = extract_document(page, "text/html", "p.html");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(), "Body text.\n\nMore linked text.");
}

// A one-line command is read out as it stands, while a longer listing is replaced by its line
// count. The count is 4: three lines in the loop and one more after the br. The hidden column of
// line numbers must go first, as its three line breaks would raise the count to 7.
TEST(Html, ListingsAnnouncedShortCommandsRead) {
  const std::string page =
      "<html><body><p>Run it:</p><pre class=screen>valgrind --tool=memcheck prog</pre>"
      "<p>The loop:</p><pre class=programlisting><span aria-hidden=true>1\n2\n3\n4</span>"
      "for (i = 0; i &lt; n; i++) {\n  sum += a[i];\n}<br>return sum;</pre>"
      "<p>The end.</p></body></html>";
  const auto doc = extract_document(page, "text/html", "p.html");
  ASSERT_EQ(doc.chapters.size(), 1u);
  EXPECT_EQ(doc.chapters[0].text(),
            "Run it:\n\nvalgrind --tool=memcheck prog\n\nThe loop:\n\nCode listing, 4 "
            "lines.\n\nThe end.");
}

// A title is at most 300 characters, wherever it comes from; a longer one
// is cut at a word and marked as cut.
TEST(Html, ALongTitleIsCutAtAWord) {
  std::string title;
  for (int i = 0; i < 60; ++i) title += "word\xC3\xA9 ";  // 360 characters
  const auto doc = extract_document(
      "<html><head><title>" + title + "</title></head><body><p>Text.</p></body></html>",
      "text/html", "t.html");
  // Each word takes six characters with its space. Fifty words make 299 characters, and the
  // ellipsis brings them to 300; 49 words make 294 with it. Both fit the bounds. Counting bytes
  // instead would stop at 42 words, or 252 characters, and fail the lower bound.
  EXPECT_LE(util::utf8_length(doc.title), 300u);
  EXPECT_GT(util::utf8_length(doc.title), 290u);
  // The last three bytes are the ellipsis, which must follow a whole word directly, with no space
  // before it and no split é.
  EXPECT_TRUE(doc.title.ends_with("word\xC3\xA9\xE2\x80\xA6")) << doc.title;
  const auto short_title = extract_document(
      "<html><head><title>Short</title></head><body><p>Text.</p></body></html>", "text/html", "");
  EXPECT_EQ(short_title.title, "Short");
}

// A page with nothing to read is reported by an exception, not by a document without chapters.
TEST(Html, PageWithoutTextIsEmpty) {
  EXPECT_THROW((void)extract_document("<html><body><script>x()</script><nav>a</nav></body></html>",
                                      "text/html", ""),
               ConvertError);
}

}  // namespace
}  // namespace sonvera::convert
