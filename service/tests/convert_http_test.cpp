// Conversions through the HTTP interface with the real pipeline: an uploaded
// TXT file and a fetched HTML page end "complete" with details whose words
// are the document's words.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cli/commands.hpp"
#include "ocr/pdf_builder.hpp"
#include "ocr/word_accuracy.hpp"
#include "test_support.hpp"

namespace sonvera::test {
namespace {

using nlohmann::json;

// Stream extraction splits on whitespace of any length, so line breaks and blank lines disappear
// while punctuation stays on its word: "summer. We" gives "summer." and "We". The exact
// comparisons below therefore require the service to cut its words the same way.
std::vector<std::string> split_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Every word of every chapter's details, in reading order.
std::vector<std::string> narrated_words(ServiceHarness& h, const std::string& token,
                                        const std::string& id, json& item) {
  auto c = h.client();
  // The whole record goes out through the caller's variable, so a test can check status, title or
  // document type after the call without fetching the item again.
  item = body_json(c.Get("/audio/" + id, auth(token)))["data"];
  std::vector<std::string> words;
  // The item lists its chapters by id, and the timed words are read with one request per chapter.
  // The reading order of the result is thus the order of this array.
  for (const auto& ch : item["audioConversion"]["chapters"]["children"]) {
    json d = body_json(c.Get("/audio/" + id + "/chapter/" + ch["chapter_id"].get<std::string>(),
                             auth(token)))["chapter_detail"];
    // Non-fatal checks are used here because the fatal gtest ones return without a value and would
    // not compile in a function that returns a vector.
    EXPECT_EQ(d["is_preview"], false);
    // Restarts for every chapter, so times are compared only within one chapter and each may begin
    // again at zero.
    std::int64_t last_end = 0;
    for (const auto& p : d["timestamps"]["paragraph_timestamps"])
      for (const auto& s : p["sentence_timestamps"])
        for (const auto& w : s["word_timestamps"]) {
          // Allows one millisecond of overlap between neighbours: after a word ending at 500, a
          // start of 499 passes and 498 fails.
          EXPECT_GE(w["start_ms"].get<std::int64_t>(), last_end - 1);
          last_end = w["end_ms"].get<std::int64_t>();
          words.push_back(w["text"]);
        }
  }
  return words;
}

class ConvertHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pipeline = jobs::make_convert_pipeline();
    h = std::make_unique<ServiceHarness>(http::ServerConfig{}, pipeline.get(), &fetcher);
    token = h->add_user_and_login("ann@example.org");
  }

  // Uploads in two steps, as a client would: ask for the form fields, then post them with the
  // file. The result is the Location of the stored file, or an empty string if the post got no
  // reply or a status other than 201.
  std::string upload(const std::string& name, const std::string& bytes, const std::string& type) {
    auto c = h->client();
    json target = body_json(c.Post("/pdf/get-upload-url", auth(token),
                                   json({{"filename", name}}).dump(), "application/json"));
    httplib::MultipartFormDataItems form;
    // The fields go back exactly as the service handed them out, as plain parts without a file
    // name, and the file follows them as the last part.
    for (const auto& [k, v] : target["fields"].items()) form.push_back({k, v, "", ""});
    form.push_back({"file", bytes, name, type});
    auto up = c.Post("/storage/upload", form);
    return up && up->status == 201 ? up->get_header_value("Location") : "";
  }

  // Returns the id of the new item, whose conversion may still be running, so tests call wait_idle
  // before they read it. A reply without an id cannot become a string and stops the test here.
  std::string convert(const std::string& url) {
    auto r = h->client().Post("/audio/convert-url", auth(token), json({{"url", url}}).dump(),
                              "application/json");
    return body_json(r)["audioConversion"]["id"];
  }

  // Runs import-mail on the message as a saved file; its exit status.
  int import_mail(const std::string& eml) {
    const auto file = h->dir.path() / "message.eml";
    {
      // The inner block closes the stream, and so flushes it, before the command opens the file.
      // Binary mode keeps the CRLF line ends and non-UTF-8 bytes of the message as written.
      std::ofstream out(file, std::ios::binary);
      out << eml;
    }
    // The command gets the harness's own data directory, so what it imports shows up in the
    // library that the test then reads over HTTP.
    std::vector<std::string> args = {"sonvera-service",     "import-mail", "--user",
                                     "ann@example.org",     file.string(), "--data",
                                     h->dir.path().string()};
    // These pointers refer into the strings of args, which must stay unchanged and alive until run
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return cli::run(static_cast<int>(argv.size()), argv.data());
  }

  // The narrated words of every item of the library, by title; each item
  // must be complete.
  std::map<std::string, std::vector<std::string>> words_by_title(std::size_t items) {
    json list = body_json(h->client().Get("/audio/", auth(token)))["data"];
    // The count is checked on the list and not on the map, because two items with the same title
    // would share one map entry.
    EXPECT_EQ(list.size(), items) << list.dump();
    std::map<std::string, std::vector<std::string>> words;
    for (const auto& it : list) {
      json item;
      words[it["title"]] = narrated_words(*h, token, it["audioConversionID"], item);
      EXPECT_EQ(item["status"], "complete");
    }
    return words;
  }

  std::unique_ptr<jobs::Pipeline> pipeline;
  // The test's web sites are on loopback.
  jobs::CurlFetcher fetcher{jobs::FetchLimits{.allow_private_addresses = true}};
  // Declared after the pipeline and the fetcher because it holds plain pointers to both. Members
  // are destroyed in reverse order, so the harness goes first and never outlives what it points
  // to.
  std::unique_ptr<ServiceHarness> h;
  std::string token;
};

TEST_F(ConvertHttpTest, UploadedTextFileIsNarratedWordForWord) {
  // The blank line makes two paragraphs. The words are compared as one flat list, so a word lost,
  // repeated or moved at the paragraph break fails the test.
  const std::string text =
      "The river was low that summer. We walked along the stones every morning.\n\n"
      "Nobody remembered a drier year, and the old boat stayed on the bank.\n";
  auto c = h->client();
  std::string loc = upload("river.txt", text, "text/plain");
  ASSERT_FALSE(loc.empty());
  std::string id = convert(loc);
  h->jobs->wait_idle();

  json item;
  auto words = narrated_words(*h, token, id, item);
  EXPECT_EQ(item["status"], "complete");
  EXPECT_EQ(words, split_words(text));
  std::string audio = item["audioURL"];
  // The client is already bound to the service, so only the path from "/media/" on is requested.
  // Range ends are inclusive: bytes 0-3 are four bytes, answered with 206 for partial content.
  auto mp3 = c.Get(audio.substr(audio.find("/media/")), {{"Range", "bytes=0-3"}});
  ASSERT_EQ(mp3->status, 206);
  EXPECT_EQ(mp3->body.size(), 4u);
}

TEST_F(ConvertHttpTest, FetchedHtmlPageIsNarratedWithoutItsScripts) {
  const std::string body_text =
      "Lighthouses were once kept by families who lived beside the lamp. "
      "Today most of them run on their own.";
  LocalSite site;
  // The handler captures body_text by reference and runs while the site is serving, so the text
  // has to be declared before the site.
  site.server.Get("/page.html", [&](const httplib::Request&, httplib::Response& res) {
    // The title, script and navigation hold words that body_text lacks. If any of them were
    // narrated, the exact comparison at the end would fail.
    res.set_content(
        "<html><head><title>Lighthouses</title><script>var hidden = 1;</script></head>"
        "<body><nav>Home About</nav><main><p>" +
            body_text + "</p></main></body></html>",
        "text/html; charset=utf-8");
  });
  std::string id = convert(site.start("/page.html"));
  h->jobs->wait_idle();

  json item;
  auto words = narrated_words(*h, token, id, item);
  EXPECT_EQ(item["status"], "complete");
  EXPECT_EQ(item["title"], "Lighthouses");
  EXPECT_EQ(words, split_words(body_text));
}

TEST_F(ConvertHttpTest, UploadedPdfKeepsItsPagesAndOutline) {
  std::string pdf =
      storage::BlobStore::read_file(std::string(SONVERA_FIXTURES_DIR) + "/two-pages.pdf");
  std::string loc = upload("two-pages.pdf", pdf, "application/pdf");
  ASSERT_FALSE(loc.empty());
  std::string id = convert(loc);
  h->jobs->wait_idle();

  json item;
  auto words = narrated_words(*h, token, id, item);
  EXPECT_EQ(item["status"], "complete");
  EXPECT_EQ(item["audioConversion"]["documentType"], "pdf");
  EXPECT_EQ(item["audioConversion"]["chapters"]["num_pages"], 2);
  EXPECT_GE(item["audioConversion"]["chapters"]["children"].size(), 1u);
  EXPECT_FALSE(words.empty());
  // Pages of the words run from 1 to 2 without going back.
  auto c = h->client();
  // Kept outside the chapter loop, unlike the times above, so page order is checked across
  // chapters too. Pages 1, 1, 2 pass; 1, 2, 1 fails. Ending on 2 shows that the second page was
  // narrated.
  int last_page = 0;
  for (const auto& ch : item["audioConversion"]["chapters"]["children"]) {
    json d = body_json(c.Get("/audio/" + id + "/chapter/" + ch["chapter_id"].get<std::string>(),
                             auth(token)))["chapter_detail"];
    for (const auto& p : d["timestamps"]["paragraph_timestamps"])
      for (const auto& s : p["sentence_timestamps"])
        for (const auto& w : s["word_timestamps"]) {
          int page = w["page"];
          EXPECT_GE(page, last_page);
          last_page = page;
        }
  }
  EXPECT_EQ(last_page, 2);
}

TEST_F(ConvertHttpTest, UploadedScanIsNarratedWordByWordLikeItsTextLayer) {
  // This page is never put in the PDF itself. It is only the model for the picture, so the
  // uploaded file has an image and no text to extract.
  testing::PdfPage text;
  const char* lines[] = {
      "Scanned letters reach the service as pictures of their pages.",
      "Nobody typed them again, yet each one is read aloud in full.",
      "The words follow the lines of the page from the top to the end.",
  };
  for (int i = 0; i < 3; ++i) text.texts.push_back({72, 100.0 + 20 * i, 12, lines[i]});
  testing::PdfPage scan;
  scan.images.push_back(testing::scan_of(text));
  std::string id = convert(upload("letter.pdf", testing::build_pdf({scan}), "application/pdf"));
  h->jobs->wait_idle();

  json item;
  const auto words = narrated_words(*h, token, id, item);
  EXPECT_EQ(item["status"], "complete");
  EXPECT_EQ(item["audioConversion"]["documentType"], "pdf");
  std::string narrated;
  for (const auto& w : words) narrated += w + " ";
  std::string source;
  for (const char* l : lines) source += std::string(l) + " ";
  // Recognition from a picture may slip slightly, so this asks for an accuracy of 0.95 where the
  // text tests demand equal lists.
  EXPECT_GE(testing::word_accuracy(source, narrated), 0.95) << narrated;
}

TEST_F(ConvertHttpTest, ImportMailNarratesTheNewTextAndEachAcceptedAttachment) {
  // Of the three parts, the text body and the base64 text file must become items, while the
  // OpenDocument part adds none and does not make the import fail. The quoted reply under "Ann
  // wrote:" must not be narrated.
  const std::string eml =
      "From: Bob <bob@example.org>\r\n"
      "Subject: Ferry times\r\n"
      "Content-Type: multipart/mixed; boundary=b1\r\n\r\n"
      "--b1\r\n"
      "Content-Type: text/plain; charset=utf-8\r\n\r\n"
      "The first ferry leaves at seven.\r\n\r\n"
      "On Tue, 4 Mar 2025, Ann <ann@example.org> wrote:\r\n"
      "> When does the ferry leave?\r\n"
      "--b1\r\n"
      "Content-Type: text/plain; name=\"timetable.txt\"\r\n"
      "Content-Disposition: attachment; filename=\"timetable.txt\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n"
      "U2FpbGluZ3MgZXZlcnkgaG91ci4=\r\n"
      "--b1\r\n"
      "Content-Type: application/vnd.oasis.opendocument.text\r\n"
      "Content-Disposition: attachment; filename=\"notes.odt\"\r\n\r\n"
      "PK...\r\n"
      "--b1--\r\n";
  EXPECT_EQ(import_mail(eml), cli::kOk);
  // There is no wait_idle here: both items have to be complete by the time the command returns.
  auto words = words_by_title(2);
  EXPECT_EQ(words["Ferry times"], split_words("The first ferry leaves at seven."));
  // The title is the attachment's file name without its extension. A missing title would give an
  // empty list from the map and fail the comparison.
  EXPECT_EQ(words["timetable"], split_words("Sailings every hour."));
}

// An attachment named in Latin-1 is read like any other, and no item of the
// message is left waiting.
TEST_F(ConvertHttpTest, ImportMailTakesAttachmentNamesThatAreNotUtf8) {
  const std::string eml =
      "Subject: Notes\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nThe notes are attached.\r\n"
      "--b\r\nContent-Type: text/plain\r\n"
      "Content-Disposition: attachment; filename=\"notes-\xff.txt\"\r\n\r\n"
      "Bring a coat.\r\n--b--\r\n";
  EXPECT_EQ(import_mail(eml), cli::kOk);
  auto user = h->store->find_user_by_email("ann@example.org");
  EXPECT_TRUE(h->store->processing_queue(user->id, 0).empty());
  // Byte FF is U+00FF in Latin-1, which UTF-8 writes as C3 BF. The expected title also has a space
  // where the file name has a hyphen, and no ".txt".
  EXPECT_EQ(words_by_title(2)["notes \xC3\xBF"], split_words("Bring a coat."));
}

}  // namespace
}  // namespace sonvera::test
