// A conversion request the service can already tell is wrong is refused at
// once, with the reason, instead of being accepted and failing later on its
// card: an upload that is empty or not of its kind, a web address that
// leads nowhere, answers with an error, or leads where the service may not
// fetch from.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "convert/readers/zip_builder.hpp"
#include "test_support.hpp"

namespace sonvera::test {
namespace {

using nlohmann::json;

// The outcome of one request, accepted or refused. Status 0 means no reply arrived; it matches no
// expected status, so a lost connection fails the test.
struct Refusal {
  int status = 0;
  std::string type;
  std::string reason;
};

Refusal convert(ServiceHarness& h, const std::string& token, const std::string& url) {
  auto r = h.client().Post("/audio/convert-url", auth(token), json({{"url", url}}).dump(),
                           "application/json");
  if (!r) return {};
  json b = body_json(r);
  // An accepted reply has no error fields, and the defaults turn that into empty strings, which
  // the rows expecting 200 compare against.
  return {r->status, b.value("error_type", ""), b.value("error_reason", "")};
}

std::string upload(ServiceHarness& h, const std::string& token, const std::string& name,
                   const std::string& bytes) {
  auto c = h.client();
  json fields = body_json(c.Post("/pdf/get-upload-url", auth(token),
                                 json({{"filename", name}}).dump(), "application/json"))["fields"];
  httplib::MultipartFormDataItems form;
  for (const auto& [k, v] : fields.items()) form.push_back({k, v, "", ""});
  // The content type is left empty, so the service is given the name and the bytes but no declared
  // type.
  form.push_back({"file", bytes, name, ""});
  auto r = c.Post("/storage/upload", form);
  return r && r->status == 201 ? r->get_header_value("Location") : "";
}

std::size_t queued(ServiceHarness& h, const std::string& token) {
  return body_json(h.client().Get("/audio/getProcessingQueue", auth(token)))["processingQueue"]
      .size();
}

TEST(ConvertRequests, UploadsThatAreEmptyOrNotOfTheirKindAreRefused) {
  ServiceHarness h;
  h.fake_pipeline.hold();  // accepted items stay in the queue, refused ones never get there
  const std::string t = h.add_user_and_login("ann@example.org");
  // Both archives are well-formed zips; only their entries differ. The first has nothing that
  // marks an EPUB or a Word document, the second has the main part of a Word document.
  const std::string zip = convert::test_zip::make_zip({{"notes.txt", "words"}});
  const std::string docx = convert::test_zip::make_zip({{"word/document.xml", "<w:document/>"}});
  struct Row {
    const char* name;
    std::string bytes;
    int status;
    const char* type;
  };
  // The rows sit on either side of each limit. Whitespace alone counts as empty, but a single dot
  // is enough to pass. PDF bytes are accepted even under a .txt name, and a PDF cut off after its
  // first object line is still accepted, since this check comes before the conversion.
  const Row rows[] = {
      {"renamed.pdf", zip, 415, "FILE_CONTENT_MISMATCH"},
      {"empty.pdf", "", 415, "EMPTY_FILE"},
      {"empty.txt", "", 415, "EMPTY_FILE"},
      {"blank.txt", "   \n\n \t\r\n", 415, "EMPTY_FILE"},
      {"dot.txt", "  .\n", 200, ""},
      {"plain.rtf", "Just words.", 415, "FILE_CONTENT_MISMATCH"},
      {"bare.epub", zip, 415, "FILE_CONTENT_MISMATCH"},
      {"deck.pptx", docx, 200, ""},  // read as what it is: a Word document
      {"paper.pdf", "%PDF-1.4\n1 0 obj\n", 200, ""},
      {"paper.txt", "%PDF-1.4\n1 0 obj\n", 200, ""},
      {"notes.txt", "Words.", 200, ""},
  };
  std::size_t accepted = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string loc = upload(h, t, r.name, r.bytes);
    // Storing the file must succeed even for bad content; the refusal is expected only from the
    // conversion request.
    ASSERT_FALSE(loc.empty());
    const Refusal got = convert(h, t, loc);
    EXPECT_EQ(got.status, r.status) << got.reason;
    EXPECT_EQ(got.type, r.type);
    if (r.status == 200) {
      ++accepted;
    } else {
      // The reason has to name the file, so that the user can tell which upload was refused.
      EXPECT_NE(got.reason.find(r.name), std::string::npos) << got.reason;
    }
  }
  EXPECT_EQ(queued(h, t), accepted) << "a refused request left an item behind";
}

// A port of our own that refuses connections: bound, never listening, so
// no other program can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0, which asks the system to pick a free one. After the bind,
    // getsockname writes the chosen port back into the same structure.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot bind a refusing port");
    port_ = ntohs(addr.sin_port);
  }
  // Closing gives the port up, so the object must live until the last request to it is done.
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(ConvertRequests, WebAddressesKnownWrongAreRefusedAtOnce) {
  LocalSite site;
  site.server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  site.server.Get("/broken",
                  [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  // The redirect has to be followed: the row for this path expects the 404 of its target, not the
  // redirect's own status.
  site.server.Get(
      "/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/gone"); });
  site.server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body><p>Words.</p></body></html>", "text/html");
  });
  const std::string base = site.start("");
  RefusingPort closed;
  // The test site is on loopback, so without this permission its pages would be refused for their
  // address before any status was seen.
  jobs::CurlFetcher fetcher{jobs::FetchLimits{.allow_private_addresses = true}};
  ServiceHarness h({}, nullptr, &fetcher);
  // Holding the pipeline keeps the one accepted page in the queue until it is counted at the end.
  h.fake_pipeline.hold();
  const std::string t = h.add_user_and_login("ann@example.org");
  struct Row {
    std::string url;
    int status;
    const char* reason;
  };
  // All refusals here share one error type, so the reason text is what tells them apart. The
  // .invalid domain is reserved and never resolves, which makes the failed lookup repeatable.
  const Row rows[] = {
      {base + "/gone", 422, "status 404"},
      {base + "/broken", 422, "status 503"},
      {base + "/moved", 422, "status 404"},
      {"http://127.0.0.1:" + std::to_string(closed.port()) + "/x", 422, "refused the connection"},
      {"http://nothing.invalid/page", 422, "nothing.invalid could not be found"},
      {base + "/page", 200, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.url);
    const Refusal got = convert(h, t, r.url);
    EXPECT_EQ(got.status, r.status) << got.reason;
    if (r.status != 200) {
      EXPECT_EQ(got.type, "URL_UNREACHABLE");
      EXPECT_NE(got.reason.find(r.reason), std::string::npos) << got.reason;
    }
  }
  EXPECT_EQ(queued(h, t), 1u) << "a refused request left an item behind";
}

TEST(ConvertRequests, LocalAddressesAreRefusedUnlessAllowed) {
  LocalSite site;
  // The page exists and would be served normally, so a refusal can only come from the address
  // rule.
  site.server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body><p>Words.</p></body></html>", "text/html");
  });
  const std::string url = site.start("/page");
  // The same site reached through a host name. The rule must look at the address the name resolves
  // to, because the name itself does not show that it is loopback.
  const std::string by_name = with_host_name(url);
  // Default limits, without the permission for private addresses that the other tests set.
  jobs::CurlFetcher strict;
  ServiceHarness h({}, nullptr, &strict);
  const std::string t = h.add_user_and_login("ann@example.org");
  for (const auto& u : {url, by_name}) {
    const Refusal got = convert(h, t, u);
    EXPECT_EQ(got.status, 422) << u;
    EXPECT_EQ(got.type, "URL_NOT_ALLOWED") << u;
    EXPECT_NE(got.reason.find("a loopback address"), std::string::npos) << got.reason;
  }
  EXPECT_EQ(queued(h, t), 0u);
}

}  // namespace
}  // namespace sonvera::test
