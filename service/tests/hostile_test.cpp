// Hostile requests over a plain socket: each gets a clear answer, and the
// service keeps answering /health afterwards.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "http/connection.hpp"
#include "test_support.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::test {
namespace {

using nlohmann::json;

// An answer that does not begin with "HTTP/1.1 " or whose head never ends also leaves status at 0.
// The head keeps the line break after its last header but not the empty line.
struct Answer {
  int status = 0;  // 0: closed without an answer
  std::string head;
  std::string body;
  int count(const std::string& header) const {
    int n = 0;
    // The line break in front ties the match to the start of a line, so a name inside another
    // header's value is not counted. Case matters here, unlike in HTTP itself.
    for (auto p = head.find("\r\n" + header + ":"); p != std::string::npos;
         p = head.find("\r\n" + header + ":", p + 1)) {
      ++n;
    }
    return n;
  }
};

// Returns a descriptor the caller must close, or -1 when the connection fails.
int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // After 20 seconds of silence recv fails, so a service that never answers fails the test and
  // does not hang it.
  timeval tv{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

void send_bytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the service has closed would raise SIGPIPE and
    // end the test process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the service may close early; its answer is what counts
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until the service closes or the receive timeout passes, so the request must be one after
// which the connection ends.
Answer read_answer(int fd) {
  std::string in;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
  }
  Answer a;
  auto end = in.find("\r\n\r\n");
  if (in.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
  // The status code starts right after the nine characters of "HTTP/1.1 ".
  a.status = std::atoi(in.c_str() + 9);
  // Two bytes past the match keep the last header's line break, which searches for whole header
  // lines rely on.
  a.head = in.substr(0, end + 2);
  a.body = in.substr(end + 4);
  return a;
}

// One request on its own connection ("Connection: close" is the caller's).
Answer round_trip(int port, const std::string& request) {
  int fd = connect_to(port);
  if (fd < 0) return {};
  send_bytes(fd, request);
  ::shutdown(fd, SHUT_WR);
  // Only the sending side is shut by now: the service sees that nothing more will come, and its
  // answer can still be read.
  Answer a = read_answer(fd);
  ::close(fd);
  return a;
}

std::string post(const std::string& path, const std::string& token, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " +
         token +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Sends the body in chunks of at most 64 KiB, each led by its size in hexadecimal, and ends with a
// chunk of size 0. A body of 150000 bytes goes out as 10000, 10000 and 49f0. No total length is
// announced, so a limit has to be noticed while reading.
std::string chunked_post(const std::string& path, const std::string& token,
                         const std::string& body) {
  std::string out = "POST " + path +
                    " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer " + token +
                    "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::size_t step = 64 * 1024;
  char size[32];
  for (std::size_t i = 0; i < body.size(); i += step) {
    std::string_view part = std::string_view(body).substr(i, step);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Each extra header must bring its own line break; the empty line that ends the head is added
// here.
std::string get(const std::string& path, const std::string& extra_headers = {}) {
  return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + extra_headers + "\r\n";
}

class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override { token = h.add_user_and_login("hostile@example.org"); }

  // Uses a new connection, so it also shows that the service still accepts them.
  void expect_health() {
    Answer a = round_trip(h.port, get("/health"));
    EXPECT_EQ(a.status, 200) << "the service stopped answering";
  }

  // A listed item with one narrated chapter of `audio_bytes` bytes and the title given.
  store::Item narrated_item(const std::string& title, std::size_t audio_bytes) {
    auto user = h.store->find_user_by_email("hostile@example.org");
    store::Item item;
    item.id = util::random_hex(12);
    item.user_id = user->id;
    item.media_key = util::random_hex(16);
    item.title = title;
    item.voice = "WILL";
    h.store->create_item(item);
    // Carries just what an extraction supplies, the title and the chapters; the item's other
    // fields were stored above.
    store::Item ex;
    ex.title = title;
    store::Chapter c;
    c.chapter_id = "c1";
    c.title = "One";
    ex.chapters.push_back(c);
    h.store->set_item_extraction(item.id, ex, util::now_ms());
    auto path = h.blobs->chapter_audio(item.id, "c1", true);
    std::filesystem::create_directories(path.parent_path());
    // The audio is on disk before the store calls it complete, so the record never points at a
    // file not yet written.
    storage::BlobStore::write_file_atomic(path, std::string(audio_bytes, 'a'));
    h.store->set_chapter_audio(item.id, "c1", true, store::audio_status::kComplete, 1000,
                               util::now_ms());
    h.store->set_item_listed(item.id, true, util::now_ms());
    return *h.store->get_item_any_user(item.id);
  }

  ServiceHarness h;
  std::string token;
};

// Sends each request on its own connection and asks for /health after each, so the trace names the
// row that harmed the service.
TEST_F(HostileTest, EveryHostileRequestGetsAClearAnswerAndTheServiceLivesOn) {
  const http::ConnectionLimits limits;
  // About 200 KB of brackets: the expected 400 is for the nesting, not the 413 given for size.
  const std::string deep =
      "{\"data\":{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  // One MiB over the default limit, read from the configuration so that the test follows when the
  // default changes.
  const std::string big_note(
      static_cast<std::size_t>(http::ServerConfig{}.max_json_bytes) + (1 << 20), 'n');
  const std::string big_body =
      json({{"notes", {{{"audio_conversion_id", "x"}, {"body", big_note}}}}}).dump();
  // Five times the lines allowed; lines of 2 KB to a quarter more bytes than allowed.
  std::string many_headers, long_headers;
  const std::size_t many = 5 * limits.max_header_lines;
  for (std::size_t i = 0; i < many; ++i) many_headers += "X-H" + std::to_string(i) + ": 1\r\n";
  // Each name holds the length so far, which keeps growing, so no header name repeats.
  while (long_headers.size() < limits.max_head_bytes * 5 / 4)
    long_headers +=
        "X-L" + std::to_string(long_headers.size()) + ": " + std::string(2000, 'l') + "\r\n";

  struct Row {
    const char* what;
    std::string request;
    int status;
  };
  // The chunked row announces no length, so its 413 depends on counting bytes as they arrive. The
  // row with 1e300 is valid JSON and must fail on the value's range, not on parsing.
  const std::vector<Row> rows = {
      {"JSON nested 100000 deep", post("/user/post-cancel-survey", token, deep), 400},
      {"JSON body over the limit, by its length", post("/notes/upsert-many", token, big_body), 413},
      {"JSON body over the limit, chunked", chunked_post("/notes/upsert-many", token, big_body),
       413},
      {"a length too long for any number",
       "POST /notes/upsert-many HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
       "Content-Length: 99999999999999999999999\r\n\r\n{}",
       400},
      {"a length that is no number",
       "POST /notes/upsert-many HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
       "Content-Length: 2x\r\n\r\n{}",
       400},
      {"an audio offset no integer holds",
       post("/notes/upsert-many", token,
            R"({"notes":[{"audio_conversion_id":"x","chapter_audio_offset_ms":1e300}]})"),
       400},
      {"five times the header lines allowed", get("/health", many_headers), 431},
      {"more header bytes than allowed", get("/health", long_headers), 431},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Answer a = round_trip(h.port, row.request);
    EXPECT_EQ(a.status, row.status) << a.head << a.body.substr(0, 200);
    if (a.status >= 400) {
      // Parsing without exceptions turns a body that is not JSON into a value that fails
      // is_object, and the rest of the test still runs.
      json b = json::parse(a.body, nullptr, false);
      EXPECT_TRUE(b.is_object() && b["error_reason"].is_string()) << a.body.substr(0, 200);
    }
    expect_health();
  }
}

TEST_F(HostileTest, RangesFeedsAndSlowHeadersStayBounded) {
  const std::size_t size = 224 * 1024;
  // The title goes straight into the store, past the checks of the HTTP interface, so the feed
  // writer itself has to deal with control bytes and a byte that is not UTF-8.
  store::Item item = narrated_item(std::string("Bell\x01\x1b\x7f title \xff & more"), size);
  const std::string media = "/media/" + item.media_key + "/c1/full.mp3";
  // Asks for 1200 ranges that each run to the end of the file. Sent one by one they would come to
  // about 262 MiB from a file of 224 KiB.
  std::string overlapping = "Range: bytes=0-";
  for (int i = 1; i < 1200; ++i) overlapping += "," + std::to_string(i) + "-";
  overlapping += "\r\n";

  // The file has 229376 bytes, so this start lies past its end.
  Answer past_end = round_trip(h.port, get(media, "Range: bytes=999999-\r\n"));
  EXPECT_EQ(past_end.status, 416);
  EXPECT_EQ(past_end.count("Content-Range"), 1) << past_end.head;
  expect_health();

  Answer many = round_trip(h.port, get(media, overlapping));
  EXPECT_TRUE(many.status == 200 || many.status == 206) << many.status;
  // The spare 4096 bytes leave room for the part headers of a multipart answer.
  EXPECT_LE(many.body.size(), size + 4096) << "overlapping ranges multiplied the file";
  expect_health();

  Answer tail = round_trip(h.port, get(media, "Range: bytes=-100, 0-9, 5-20\r\n"));
  EXPECT_EQ(tail.status, 206);
  expect_health();

  auto user = h.store->find_user_by_email("hostile@example.org");
  Answer feed = round_trip(h.port, get("/feed/" + user->feed_key + ".xml"));
  ASSERT_EQ(feed.status, 200);
  // XML 1.0 allows no characters below 0x20 but tab, line feed and carriage return, and 0xFF
  // occurs nowhere in UTF-8. Reading bytes as unsigned keeps those above 0x7F from looking
  // negative and failing the first check.
  for (unsigned char c : feed.body) {
    EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t' || c == '\r') << "control byte " << int(c);
    EXPECT_NE(c, 0xFF) << "broken UTF-8 in the feed";
  }
  EXPECT_NE(feed.body.find("Bell"), std::string::npos);
}

// Waits for whatever the service sends on `fd` without blocking; true when
// something (an answer, or the end of the connection) has arrived.
bool has_news(int fd) {
  char c;
  // MSG_PEEK leaves the byte in place for read_answer. A result of 0 means the other side closed,
  // which counts as news too.
  ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(HostileConnections, DrippedHeadersCostNoWorkerAndEndAtTheirDeadline) {
  http::ServerConfig cfg;
  cfg.request_head_ms = 3000;
  ServiceHarness h(cfg);  // 8 worker threads: far fewer than the drips
  std::vector<int> drips;
  // With 8 workers, 70 unfinished requests would leave none for /health if each one occupied a
  // worker.
  for (int i = 0; i < 70; ++i) {
    int fd = connect_to(h.port);
    ASSERT_GE(fd, 0);
    send_bytes(fd, "GET /health HTTP/1.1\r\n");
    drips.push_back(fd);
  }
  // Each drip keeps sending a header line now and then, never the end of
  // its head: only a deadline for the whole head stops it.
  std::atomic<bool> stop{false};
  // A connection with news is skipped, because sending to one the service has closed can bring a
  // reset that discards the unread 408.
  std::thread dripper([&] {
    while (!stop) {
      for (int fd : drips)
        if (!has_news(fd)) send_bytes(fd, "X-Drip: 1\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  Answer health = round_trip(h.port, get("/health"));
  int still_open = 0;
  // Counted after /health was answered: had some drips already timed out, the answer might only
  // show that workers had become free again.
  for (int fd : drips) still_open += has_news(fd) ? 0 : 1;
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(still_open, 70) << "/health was answered only once drips had been closed";

  for (int fd : drips) {
    Answer a = read_answer(fd);  // blocks until the service answers and closes
    EXPECT_EQ(a.status, 408);
  }
  stop = true;
  // The dripper has to end before the descriptors are closed, or it could write to a closed or
  // reused one.
  dripper.join();
  for (int fd : drips) ::close(fd);
  EXPECT_EQ(round_trip(h.port, get("/health")).status, 200);
}

TEST(HostileConnections, AConnectionCarriesRequestsOneAfterAnotherAndPipelined) {
  ServiceHarness h;
  int fd = connect_to(h.port);
  ASSERT_GE(fd, 0);
  // HTTP/1.1 keeps a connection open unless told otherwise, so this request has no Connection
  // header.
  const std::string keep = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
  send_bytes(fd, keep);
  std::string first;
  char buf[4096];
  // The connection stays open, so the end of the answer is recognised by the end of the body;
  // waiting for a close would stall.
  while (first.find("\"ok\"}") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 0) << "the first answer did not come";
    first.append(buf, static_cast<std::size_t>(n));
  }
  // Only the last of the three asks for a close, which is what lets read_answer return.
  send_bytes(fd, keep + keep + get("/health"));  // back on the same connection, three at once
  Answer rest = read_answer(fd);
  ::close(fd);
  // read_answer splits at the first empty line, so the pieces are joined again. One answer from
  // the first round and three from the second make 4.
  std::string all = first + rest.head + "\r\n" + rest.body;
  int answers = 0;
  for (auto p = all.find("HTTP/1.1 200"); p != std::string::npos;
       p = all.find("HTTP/1.1 200", p + 1))
    ++answers;
  EXPECT_EQ(answers, 4) << all;
}

// Status lines in everything a connection received: the answers it got.
int answers_in(const std::string& received) {
  int n = 0;
  for (auto p = received.find("HTTP/1.1 "); p != std::string::npos;
       p = received.find("HTTP/1.1 ", p + 1))
    ++n;
  return n;
}

// Keeps the raw bytes, where read_answer would take a second answer for part of the first one's
// body.
std::string received_until_closed(int fd) {
  std::string in;
  char buf[64 * 1024];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    in.append(buf, static_cast<std::size_t>(n));
  return in;
}

// After a request the service could not read whole, it cannot know where
// a next one would start: it answers once, says so, and closes. Whatever
// follows on the connection is never taken for a request of its own.
TEST(HostileConnections, ARequestNotReadWholeIsAnsweredOnceAndTheConnectionCloses) {
  ServiceHarness h;
  // A complete request placed after or inside the first. If the service took it for a request of
  // its own, a second status line would give it away.
  const std::string inner = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string length = std::to_string(inner.size());
  struct Row {
    const char* name;
    std::string bytes;
    int status;
  };
  // The garbage row gives its length because the leading zero byte would otherwise end the string
  // at once. The 204 and 200 rows show that a request answered with success must also close the
  // connection when its body was left unread.
  const Row rows[] = {
      {"garbage", std::string("\x00\xff garbage\r\n\r\n", 15), 400},
      {"no version", "GET /health\r\nHost: x\r\n\r\n" + inner, 400},
      {"unknown method", "BREW /health HTTP/1.1\r\nHost: x\r\n\r\n" + inner, 400},
      {"options with a body",
       "OPTIONS /health HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n" + inner,
       204},
      {"body too large",
       "POST /user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n" + inner, 413},
      {"length not a number",
       "POST /user/login HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n" + inner, 400},
      {"get with an unread body",
       "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n" + inner, 200},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    int fd = connect_to(h.port);
    ASSERT_GE(fd, 0);
    send_bytes(fd, r.bytes);
    const std::string got = received_until_closed(fd);
    ::close(fd);
    EXPECT_EQ(answers_in(got), 1) << got;
    EXPECT_EQ(std::atoi(got.c_str() + 9), r.status) << got;
    // Keeping the last line break lets the search below find "Connection: close" even as the final
    // header.
    const std::string head = got.substr(0, got.find("\r\n\r\n") + 2);
    EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Keep-Alive"), std::string::npos) << head;
  }
  EXPECT_EQ(round_trip(h.port, get("/health")).status, 200);
}

// A client that goes on sending after an early answer is read for a while
// so that it can see the answer, but only up to a bound.
TEST(HostileConnections, DrainingAfterAnEarlyAnswerIsBoundedInBytes) {
  ServiceHarness h;
  int fd = connect_to(h.port);
  ASSERT_GE(fd, 0);
  send_bytes(fd, "POST /user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n");
  const std::string chunk(1 << 20, 'x');
  std::size_t sent = 0;
  // Offers up to 256 MiB and stops at the first send that fails, which is how the service's close
  // shows here.
  for (int i = 0; i < 256; ++i) {
    ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // The count includes bytes that were still in the system's socket buffers, so it is an upper
  // bound on what the service read.
  EXPECT_LT(sent, std::size_t{64} << 20) << "the service kept reading whatever came";
}

}  // namespace
}  // namespace sonvera::test
