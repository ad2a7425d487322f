/*
 * Drives the service over HTTP on a loopback port and checks statuses, JSON shapes, ownership,
 * uploads, audio ranges, cross-origin headers and limits. The fixture gives each test its own
 * service, store and directory, so accounts and files do not carry over. Most tests log in, send a
 * file through the signed upload form, ask for its conversion by the address that came back, and
 * read the library. Conversions run on the job runner's thread, so a test must wait for it to be
 * idle before it looks at results. Tests that need other settings build their own harness.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "test_support.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::test {
namespace {

using nlohmann::json;

// The shape refusals share: JSON with a reason and a type, both strings. A failed ASSERT leaves
// only this helper, so the calling test carries on with its next check.
void expect_error_body(const httplib::Result& r, int status, const std::string& what) {
  ASSERT_TRUE(r) << what;
  EXPECT_EQ(r->status, status) << what;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << what;
  json b = body_json(r);
  EXPECT_TRUE(b.is_object() && b["error_reason"].is_string() && b["error_type"].is_string())
      << what << ": " << r->body;
}

class HttpTest : public ::testing::Test {
 protected:
  // Posts a document through the signed upload: the storage's answer, and
  // the upload's key in `key` when asked.
  httplib::Result post_upload(const std::string& token, const std::string& name,
                              const std::string& content, const std::string& type = "text/plain",
                              std::string* key = nullptr) {
    auto c = h.client();
    // The service hands out the signed form fields first; the token is needed for this step and is
    // not sent with the upload itself.
    json fields =
        body_json(c.Post("/pdf/get-upload-url", auth(token), json({{"filename", name}}).dump(),
                         "application/json"))["fields"];
    if (key != nullptr && fields.contains("key")) *key = fields["key"];
    httplib::MultipartFormDataItems form;
    // The fields are sent back unchanged and ahead of the file, so the server has what it needs to
    // judge the upload before the content arrives.
    for (const auto& [k, v] : fields.items()) form.push_back({k, v, "", ""});
    form.push_back({"file", content, name, type});
    return c.Post("/storage/upload", form);
  }

  // A TXT document's storage address once uploaded; empty when refused.
  std::string upload(const std::string& token, const std::string& name,
                     const std::string& content) {
    auto r = post_upload(token, name, content);
    if (!r || r->status != 201) return {};
    return r->get_header_value("Location");
  }

  // Returns as soon as the request is answered, whatever its status; the conversion itself may
  // still be running.
  json convert(const std::string& token, const std::string& url) {
    auto r = h.client().Post("/audio/convert-url", auth(token), json({{"url", url}}).dump(),
                             "application/json");
    return body_json(r);
  }

  json get(const std::string& token, const std::string& path) {
    return body_json(h.client().Get(path, auth(token)));
  }

  // A converted item of the given user; waits for its job.
  std::string converted_item(const std::string& token, const std::string& text) {
    // The fake pipeline takes the title from the file name, so items made here are called
    // "doc.txt". The text needs at least one word or heading, or extraction refuses it as empty.
    std::string loc = upload(token, "doc.txt", text);
    std::string id = convert(token, loc)["audioConversion"]["id"].get<std::string>();
    h.jobs->wait_idle();
    return id;
  }

  ServiceHarness h;
};

TEST_F(HttpTest, LoginAnswersALoginRecordAndRejectsBadCredentials) {
  // The account is put straight into the store with a hashed password, as the login compares
  // against the hash.
  h.store->create_user("ann@example.org", util::hash_password("right-pw"));
  auto c = h.client();
  auto ok =
      c.Post("/user/login", json({{"email", "ann@example.org"}, {"password", "right-pw"}}).dump(),
             "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  json j = body_json(ok);
  for (const char* f : {"Authorization", "_id", "email", "podcastURL", "spotifyURL", "status"}) {
    EXPECT_TRUE(j[f].is_string()) << f;
  }
  EXPECT_TRUE(j["remainingCredits"].is_number());
  // At six bits a character, 256 bits take 43 characters, the shortest length a URL-style base64
  // text without padding can have.
  EXPECT_GE(j["Authorization"].get<std::string>().size(), 43u);  // 32 random bytes

  // A wrong password and an unknown account get the same status, so the status does not tell which
  // addresses have an account.
  expect_error_body(
      c.Post("/user/login", json({{"email", "ann@example.org"}, {"password", "wrong"}}).dump(),
             "application/json"),
      401, "wrong password");
  expect_error_body(
      c.Post("/user/login", json({{"email", "nobody@example.org"}, {"password", "x"}}).dump(),
             "application/json"),
      401, "unknown account");
  // Requests that lack a field or are not a JSON object are refused as malformed with 400, not as
  // failed logins.
  expect_error_body(
      c.Post("/user/login", json({{"email", "ann@example.org"}}).dump(), "application/json"), 400,
      "no password");
  expect_error_body(c.Post("/user/login", "{not json", "application/json"), 400, "malformed JSON");
  expect_error_body(c.Post("/user/login", "[1,2]", "application/json"), 400, "not an object");
}

// Ids such as abc do not exist and the bodies are empty objects, so a 401 on each row shows that
// the token is checked before the lookup and before the input. A new operation that needs a login
// belongs in this table.
TEST_F(HttpTest, EveryOperationWantsAValidToken) {
  struct Op {
    const char* method;
    const char* path;
  } ops[] = {{"POST", "/user/deleteUser"},
             {"POST", "/pdf/get-upload-url"},
             {"POST", "/audio/convert-url"},
             {"GET", "/audio/getProcessingQueue"},
             {"GET", "/audio/"},
             {"GET", "/audio/abc"},
             {"PATCH", "/audio/abc"},
             {"POST", "/audio/deleteAudioItem"},
             {"GET", "/audio/abc/chapter/c1"},
             {"GET", "/user/profile"},
             {"PATCH", "/user/profile"},
             {"GET", "/user/preferences"},
             {"POST", "/user/preferences"},
             {"GET", "/notes/"},
             {"POST", "/notes/upsert-many"},
             {"DELETE", "/notes/abc"},
             {"GET", "/payment/subscriptions"},
             {"GET", "/user/summary"},
             {"GET", "/money/getPaymentDetails"},
             {"POST", "/stripe/cancel-subscription"},
             {"POST", "/user/post-cancel-survey"}};
  auto c = h.client();
  for (const auto& op : ops) {
    for (const std::string token : {"", "not-a-token"}) {
      httplib::Request req;
      req.method = op.method;
      req.path = op.path;
      // The empty token stands for a request with no Authorization header at all, the other for
      // one with an unknown value.
      if (!token.empty()) req.headers.emplace("Authorization", token);
      req.headers.emplace("Content-Type", "application/json");
      if (std::string(op.method) != "GET") req.body = "{}";
      expect_error_body(c.send(req), 401,
                        std::string(op.method) + " " + op.path + " [" + token + "]");
    }
  }
}

TEST_F(HttpTest, BirthDatesAreRealDaysUpToTodayWithTheReasonSaid) {
  std::string t = h.add_user_and_login("bea@example.org");
  auto c = h.client();
  // Taken once, in UTC. If midnight passes while the test runs, this date is still not later than
  // today.
  const std::string today = util::date_utc(util::now_ms());
  // 2023 is no leap year, so its February has no 29th, and 1899-12-31 misses the lower bound by
  // one day. The last row is a real day in the wrong notation, so its reason names the expected
  // form.
  const std::pair<std::string, const char*> refused[] = {
      {"1990-13-45", "not a calendar date"}, {"2023-02-29", "not a calendar date"},
      {"1899-12-31", "before 1900-01-01"},   {"2999-01-01", "later than today"},
      {"31.1.1990", "year-month-day"},
  };
  for (const auto& [dob, reason] : refused) {
    auto r = c.Patch("/user/profile", auth(t), json({{"updates", {{"dob", dob}}}}).dump(),
                     "application/json");
    expect_error_body(r, 400, dob);
    EXPECT_NE(body_json(r)["error_reason"].get<std::string>().find(reason), std::string::npos)
        << dob << ": " << r->body;
  }
  // The first and last days allowed, and a leap day: 2000 is divisible by 400, so it keeps its 29
  // February.
  for (const std::string& dob : {std::string("1900-01-01"), std::string("2000-02-29"), today}) {
    auto r = c.Patch("/user/profile", auth(t), json({{"updates", {{"dob", dob}}}}).dump(),
                     "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << dob << ": " << r->body;
  }
  // Today was the last date saved, so this also shows that the saved value can be read back
  // through a separate request.
  EXPECT_EQ(get(t, "/user/profile")["data"]["dob"], today);
}

TEST_F(HttpTest, AccountRecordsHaveTheirShapes) {
  std::string t = h.add_user_and_login("ann@example.org");
  auto c = h.client();
  // A new account has an empty profile object, not null.
  EXPECT_EQ(get(t, "/user/profile"), json({{"data", json::object()}}));
  auto r = c.Patch("/user/profile", auth(t),
                   json({{"updates", {{"first_name", "Ann"}, {"dob", "1990-01-31"}}}}).dump(),
                   "application/json");
  // The answer to a change is the whole profile as it now stands, in the same shape as the later
  // read.
  EXPECT_EQ(body_json(r), json({{"data", {{"first_name", "Ann"}, {"dob", "1990-01-31"}}}}));
  expect_error_body(c.Patch("/user/profile", auth(t),
                            json({{"updates", {{"dob", "31.1.1990"}}}}).dump(), "application/json"),
                    400, "bad date");
  expect_error_body(c.Patch("/user/profile", auth(t),
                            json({{"updates", {{"email", "x@y"}}}}).dump(), "application/json"),
                    400, "unknown field");

  // Defaults before anything is saved. The capture setting is present as null, not left out.
  EXPECT_EQ(get(t, "/user/preferences"),
            json({{"voice", "WILL"}, {"audio_note_capture", nullptr}}));
  r = c.Post("/user/preferences", auth(t), json({{"updates", {{"voice", "AMY"}}}}).dump(),
             "application/json");
  EXPECT_EQ(body_json(r)["data"]["voice"], "AMY");
  r = c.Post("/user/preferences", auth(t),
             json({{"updates", {{"audio_note_capture", "paragraph"}}}}).dump(), "application/json");
  // Only the capture setting was sent this time; the voice from the request before is still there,
  // so updates are merged and do not replace the record.
  EXPECT_EQ(body_json(r)["data"], json({{"voice", "AMY"}, {"audio_note_capture", "paragraph"}}));
  expect_error_body(c.Post("/user/preferences", auth(t),
                           json({{"updates", {{"voice", "BOB"}}}}).dump(), "application/json"),
                    400, "unknown voice");

  // No plan was stored for this account, yet the summary reports an active subscription and
  // finished onboarding.
  json summary = get(t, "/user/summary");
  EXPECT_EQ(summary["email"], "ann@example.org");
  EXPECT_EQ(summary["metering"]["is_active_subscription"], true);
  EXPECT_EQ(summary["onboarding"]["is_complete"], true);
  // Without a plan the subscriptions are null, the payment details say "failed" in an ordinary
  // answer, and a cancellation finds nothing and gets 404.
  EXPECT_EQ(get(t, "/payment/subscriptions"),
            json({{"stripe_subscription", nullptr}, {"revenue_cat_subscription", nullptr}}));
  EXPECT_EQ(get(t, "/money/getPaymentDetails"), json({{"status", "failed"}}));
  expect_error_body(c.Post("/stripe/cancel-subscription", auth(t), "", "application/json"), 404,
                    "nothing to cancel");

  r = c.Post("/user/post-cancel-survey", auth(t),
             json({{"data",
                    {{"email", "ann@example.org"},
                     {"is_user_deleted", false},
                     {"user_cancel_reason", "too quiet"},
                     {"user_liked_features", ""}}}})
                 .dump(),
             "application/json");
  EXPECT_EQ(r->status, 200);
  auto user = h.store->find_user_by_email("ann@example.org");
  // Read from the store, where the survey is kept as JSON text under the user's id.
  ASSERT_EQ(h.store->surveys(user->id).size(), 1u);
  EXPECT_EQ(json::parse(h.store->surveys(user->id)[0])["user_cancel_reason"], "too quiet");
}

TEST_F(HttpTest, AnAdministratorPlanCanBeCancelled) {
  std::string t = h.add_user_and_login("ann@example.org");
  auto user = h.store->find_user_by_email("ann@example.org");
  // The plan is written directly to the store, with the subscription record as JSON text that the
  // service later returns as an object.
  store::Plan plan;
  plan.stripe_json = json({{"status", "active"}, {"canceled_date", nullptr}}).dump();
  plan.next_payment_date = "2030-01-01";
  h.store->set_plan(user->id, plan);
  EXPECT_EQ(get(t, "/money/getPaymentDetails"),
            json({{"status", "success"}, {"nextPaymentDate", "2030-01-01"}}));
  auto r = h.client().Post("/stripe/cancel-subscription", auth(t), "", "application/json");
  EXPECT_EQ(r->status, 200);
  // A cancelled plan stays listed with a new status and a date; it does not go back to null.
  json subs = get(t, "/payment/subscriptions");
  EXPECT_EQ(subs["stripe_subscription"]["status"], "canceled");
  EXPECT_TRUE(subs["stripe_subscription"]["canceled_date"].is_string());
}

TEST_F(HttpTest, ConversionMovesFromQueueToLibraryWithPlayableChapters) {
  std::string t = h.add_user_and_login("ann@example.org");
  // Held before the conversion is asked for. Otherwise the job could be done before the queue is
  // read and the checks below would depend on timing.
  h.fake_pipeline.hold();
  // Two headings make two chapters, the first with three words and the second with two; the checks
  // further down count on these numbers.
  std::string loc = upload(t, "notes.txt", "# First\nhello there world\n\n# Second\nmore words\n");
  ASSERT_FALSE(loc.empty());
  json conv = convert(t, loc)["audioConversion"];
  ASSERT_TRUE(conv.is_object());
  std::string id = conv["id"];
  EXPECT_EQ(conv["conversionStatus"], "initializing");
  EXPECT_EQ(conv["conversionURLOriginal"], loc);

  // Once the document's name is held, the job has reached extraction, so the status read next is
  // settled.
  ASSERT_EQ(h.fake_pipeline.wait_until_held().size(), 1u);
  json queue = get(t, "/audio/getProcessingQueue")["processingQueue"];
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0]["id"], id);
  EXPECT_EQ(queue[0]["status"], "downloadedPDF");
  // An item still in the queue is not yet in the library.
  EXPECT_EQ(get(t, "/audio/")["data"], json::array());
  h.fake_pipeline.release();
  // Waiting before the release would only last until the hold reaches its deadline.
  h.jobs->wait_idle();

  EXPECT_EQ(get(t, "/audio/getProcessingQueue")["processingQueue"], json::array());
  json list = get(t, "/audio/")["data"];
  ASSERT_EQ(list.size(), 1u);
  json item = list[0];
  EXPECT_EQ(item["audioConversionID"], id);
  EXPECT_EQ(item["status"], "complete");
  EXPECT_EQ(item["tags"], json::array());
  for (const char* f : {"dateAdded", "audioURL", "cover_img", "language"}) {
    EXPECT_TRUE(item[f].is_string()) << f;
  }
  EXPECT_TRUE(item["updated_at_ms"].is_number());
  json chapters = item["audioConversion"]["chapters"]["children"];
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[0]["title"], "First");
  EXPECT_EQ(chapters[0]["word_count"], 3);
  EXPECT_TRUE(chapters[0]["audio_url"].is_string());
  EXPECT_TRUE(chapters[0]["audio_preview_url"].is_string());
  EXPECT_EQ(chapters[0]["children"], json::array());
  // The item's own audio address is that of its first chapter.
  EXPECT_EQ(item["audioURL"], chapters[0]["audio_url"]);
  EXPECT_EQ(get(t, "/audio/" + id)["data"]["audioConversionID"], id);

  json details = get(t, "/audio/" + id + "/chapter/c1")["chapter_detail"];
  // Goes down to the first sentence of the first paragraph: "hello there world" gives three timed
  // words, so index 2 is "world".
  json words =
      details["timestamps"]["paragraph_timestamps"][0]["sentence_timestamps"][0]["word_timestamps"];
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[2]["text"], "world");
  expect_error_body(h.client().Get("/audio/" + id + "/chapter/c9", auth(t)), 404,
                    "no such chapter");
}

TEST_F(HttpTest, AudioIsServedWithRangesWithoutAuthorization) {
  std::string t = h.add_user_and_login("ann@example.org");
  std::string id = converted_item(t, "one two three four five\n");
  std::string url = get(t, "/audio/")["data"][0]["audioURL"];
  // The address is absolute; the client already knows the host, so only the part from /media/ is
  // used.
  std::string path = url.substr(url.find("/media/"));

  auto c = h.client();
  // Sent without a token: the key in the path is what leads to the audio, which lets a plain
  // player open it.
  auto whole = c.Get(path);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "audio/mpeg");
  EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_FALSE(whole->get_header_value("Cache-Control").empty());
  const std::string all = whole->body;
  // Five words of fake narration.
  const std::size_t n = FakePipeline::kAudioBytesBefore + 5 * FakePipeline::kWordMs;
  ASSERT_EQ(all.size(), n);
  const std::string of_n = "/" + std::to_string(n);

  struct Case {
    std::string range;
    int status;
    std::string body;
    std::string content_range;
  } cases[] = {
      {"bytes=0-9", 206, all.substr(0, 10), "bytes 0-9" + of_n},
      {"bytes=" + std::to_string(n - 10) + "-", 206, all.substr(n - 10),
       "bytes " + std::to_string(n - 10) + "-" + std::to_string(n - 1) + of_n},
      {"bytes=-5", 206, all.substr(n - 5),
       "bytes " + std::to_string(n - 5) + "-" + std::to_string(n - 1) + of_n},
      {"bytes=100-99999", 206, all.substr(100), "bytes 100-" + std::to_string(n - 1) + of_n},
      {"bytes=" + std::to_string(n) + "-", 416, "", "bytes */" + std::to_string(n)},
  };
  for (const auto& cs : cases) {
    auto r = c.Get(path, {{"Range", cs.range}});
    ASSERT_TRUE(r) << cs.range;
    EXPECT_EQ(r->status, cs.status) << cs.range;
    // The 416 row's empty body is a placeholder and is not compared.
    if (cs.status == 206) {
      EXPECT_EQ(r->body, cs.body) << cs.range;
    }
    EXPECT_EQ(r->get_header_value("Content-Range"), cs.content_range) << cs.range;
  }
  // A guessed key finds nothing.
  std::string other = path;
  // "/media/" has seven characters, so index 8 is the second character of the key. It is swapped
  // for a different one, which keeps the length and form of the path.
  other[8] = other[8] == 'a' ? 'b' : 'a';
  EXPECT_EQ(c.Get(other)->status, 404);
  // The offset was found in the audio address. It fits the cover's address too because both begin
  // with the same host and port.
  auto cover = c.Get(
      get(t, "/audio/")["data"][0]["cover_img"].get<std::string>().substr(url.find("/media/")));
  EXPECT_EQ(cover->get_header_value("Content-Type"), "image/svg+xml");
  (void)id;
}

// Another user's things answer 404, just as if they did not exist, so the status does not confirm
// that an id is real. The cursor is the exception: it is judged as bad input and gets 400.
TEST_F(HttpTest, UsersNeverReachEachOthersData) {
  std::string ann = h.add_user_and_login("ann@example.org");
  std::string bob = h.add_user_and_login("bob@example.org");
  std::string id = converted_item(ann, "private words\n");
  auto c = h.client();
  auto note = body_json(c.Post(
      "/notes/upsert-many", auth(ann),
      json({{"notes", {{{"audio_conversion_id", id}, {"title", "t"}, {"body", "b"}}}}}).dump(),
      "application/json"))["data"][0];
  std::string note_id = note["id"];
  std::string loc = upload(ann, "x.txt", "ann's upload");

  expect_error_body(c.Get("/audio/" + id, auth(bob)), 404, "get");
  expect_error_body(c.Get("/audio/" + id + "/chapter/c1", auth(bob)), 404, "chapter");
  expect_error_body(c.Patch("/audio/" + id, auth(bob), R"({"title":"mine"})", "application/json"),
                    404, "patch");
  expect_error_body(c.Post("/audio/deleteAudioItem", auth(bob),
                           json({{"audioConversionId", id}}).dump(), "application/json"),
                    404, "delete");
  expect_error_body(c.Delete("/notes/" + note_id, auth(bob)), 404, "delete note");
  // The note still has its id, so posting it as bob is an attempt to update ann's note, not to
  // create one.
  note["title"] = "hijacked";
  expect_error_body(
      c.Post("/notes/upsert-many", auth(bob), json({{"notes", {note}}}).dump(), "application/json"),
      404, "update note");
  // No note id this time: creating a new note also requires that the item be the user's own.
  expect_error_body(
      c.Post("/notes/upsert-many", auth(bob),
             json({{"notes", {{{"audio_conversion_id", id}, {"title", "x"}}}}}).dump(),
             "application/json"),
      404, "note on foreign item");
  expect_error_body(c.Get("/notes/?cursor_id=" + note_id, auth(bob)), 400, "foreign cursor");
  // The address of an upload is bound to the account that made it, so knowing it is not enough to
  // convert the file.
  expect_error_body(
      c.Post("/audio/convert-url", auth(bob), json({{"url", loc}}).dump(), "application/json"), 404,
      "foreign upload");
  EXPECT_EQ(get(bob, "/audio/")["data"], json::array());
  EXPECT_EQ(get(bob, "/notes/")["data"]["notes"], json::array());
  // The refusals must also have changed nothing: title and note still read as ann left them.
  EXPECT_EQ(get(ann, "/audio/" + id)["data"]["title"], "doc.txt");
  EXPECT_EQ(get(ann, "/notes/")["data"]["notes"][0]["title"], "t");

  // An update may not re-point one's own note at someone else's item.
  std::string bobs_item = converted_item(bob, "bob's words\n");
  auto bobs_note =
      body_json(c.Post("/notes/upsert-many", auth(bob),
                       json({{"notes", {{{"audio_conversion_id", bobs_item}}}}}).dump(),
                       "application/json"))["data"][0];
  // The note is bob's own, so checking the note's owner alone would let this through; the item it
  // names has to be checked on updates as well.
  bobs_note["audio_conversion_id"] = id;
  expect_error_body(c.Post("/notes/upsert-many", auth(bob), json({{"notes", {bobs_note}}}).dump(),
                           "application/json"),
                    404, "own note re-pointed at a foreign item");
  // Bob's note still points at his own item, and ann's item still has just the one note she wrote.
  EXPECT_EQ(get(bob, "/notes/")["data"]["notes"][0]["audio_conversion_id"], bobs_item);
  EXPECT_EQ(get(ann, "/notes/?audio_conversion_id=" + id)["data"]["notes"].size(), 1u);
}

TEST_F(HttpTest, ItemsCanBeRenamedTaggedAndDeleted) {
  std::string t = h.add_user_and_login("ann@example.org");
  std::string id = converted_item(t, "some words\n");
  auto c = h.client();
  // The outer json::array keeps this a list holding one tag object; plain nested braces could be
  // taken for an object.
  json tags = json::array({{{"label", "work"}, {"color", "#12AB34"}}});
  auto r = c.Patch("/audio/" + id, auth(t), json({{"tags", tags}}).dump(), "application/json");
  EXPECT_EQ(body_json(r)["data"]["tags"], tags);
  // Only the tags were sent, so the title must stay. The next change is the reverse: a new title
  // that leaves the tags alone.
  EXPECT_EQ(body_json(r)["data"]["title"], "doc.txt");
  r = c.Patch("/audio/" + id, auth(t), json({{"title", "Renamed"}}).dump(), "application/json");
  EXPECT_EQ(body_json(r)["data"]["title"], "Renamed");
  EXPECT_EQ(body_json(r)["data"]["tags"], tags);
  expect_error_body(
      c.Patch("/audio/" + id, auth(t),
              json({{"tags", {{{"label", "x"}, {"color", "red"}}}}}).dump(), "application/json"),
      400, "bad colour");

  // Kept from before the deletion, since the library no longer gives the address afterwards.
  std::string audio = get(t, "/audio/")["data"][0]["audioURL"];
  r = c.Post("/audio/deleteAudioItem", auth(t), json({{"audioConversionId", id}}).dump(),
             "application/json");
  EXPECT_EQ(body_json(r)["data"]["audioConversionID"], id);
  EXPECT_EQ(get(t, "/audio/")["data"], json::array());
  // Deleting takes the audio away at once for anyone who still has its address, and the item's
  // directory goes with it.
  EXPECT_EQ(c.Get(audio.substr(audio.find("/media/")))->status, 404);
  EXPECT_FALSE(std::filesystem::exists(h.blobs->item_dir(id)));
}

// Titles are counted in characters, not bytes: 300 of them at most.
TEST_F(HttpTest, ATitleLongerThanTheLimitIsRefusedWithTheReason) {
  std::string t = h.add_user_and_login("ann@example.org");
  std::string id = converted_item(t, "some words\n");
  // Repeats a whole character, which may be several bytes; the string constructor that takes a
  // count repeats single bytes only.
  const auto letters = [](std::size_t n, const std::string& letter) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += letter;
    return s;
  };
  struct Row {
    std::string title;
    bool accepted;
  };
  // The limit is tried from both sides, 300 and 301, with letters of one and two bytes. The third
  // row ends in a four-byte character: 303 bytes, but still 300 characters.
  const Row rows[] = {
      {letters(300, "a"), true},
      {letters(300, "\xC3\xA9"), true},  // 600 bytes, 300 characters
      {letters(299, "a") + "\xF0\x9F\x93\x96", true},
      {letters(301, "a"), false},
      {letters(356, "a"), false},
      {letters(301, "\xC3\xA9"), false},
  };
  auto c = h.client();
  for (const auto& r : rows) {
    auto res =
        c.Patch("/audio/" + id, auth(t), json({{"title", r.title}}).dump(), "application/json");
    ASSERT_TRUE(res);
    if (r.accepted) {
      EXPECT_EQ(res->status, 200) << r.title.size();
      EXPECT_EQ(body_json(res)["data"]["title"], r.title);
    } else {
      expect_error_body(res, 400, "long title");
      EXPECT_EQ(body_json(res)["error_reason"], "Titles are limited to 300 characters.");
    }
  }
  // The refused titles came last and left no trace: the item keeps the last accepted one, in row
  // index 2.
  EXPECT_EQ(get(t, "/audio/" + id)["data"]["title"], rows[2].title);
}

TEST_F(HttpTest, NotesListPagesWithCursorAndHidesDeletedNotes) {
  std::string t = h.add_user_and_login("ann@example.org");
  std::string id = converted_item(t, "words\n");
  auto c = h.client();
  // Three notes are saved in one request, enough for one full page of two and a rest of one.
  json batch = json::array();
  for (int i = 0; i < 3; ++i) {
    batch.push_back({{"audio_conversion_id", id},
                     {"title", "n" + std::to_string(i)},
                     {"body", "b"},
                     {"chapter_id", "c1"},
                     {"chapter_audio_offset_ms", 1500}});
  }
  json saved = body_json(c.Post("/notes/upsert-many", auth(t), json({{"notes", batch}}).dump(),
                                "application/json"))["data"];
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_TRUE(saved[0]["id"].is_string());
  EXPECT_EQ(saved[0]["chapter_audio_offset_ms"], 1500);
  EXPECT_TRUE(saved[0]["created_at_ms"].is_number());

  json p1 = get(t, "/notes/?limit=2")["data"];
  ASSERT_EQ(p1["notes"].size(), 2u);
  ASSERT_TRUE(p1["cursor_id"].is_string());
  // The cursor from the first page asks for what follows it. With one note left the answer has no
  // cursor, which is how a client learns that it has reached the end.
  json p2 = get(t, "/notes/?limit=2&cursor_id=" + p1["cursor_id"].get<std::string>())["data"];
  ASSERT_EQ(p2["notes"].size(), 1u);
  EXPECT_FALSE(p2.contains("cursor_id"));

  // The middle note is deleted, so it is found at index 1 below whether the list runs from oldest
  // to newest or the other way round.
  std::string gone = saved[1]["id"];
  EXPECT_EQ(c.Delete("/notes/" + gone, auth(t))->status, 200);
  // Deleted notes are left out unless asked for; with include_deleted they come back with the time
  // of their deletion.
  EXPECT_EQ(get(t, "/notes/?audio_conversion_id=" + id)["data"]["notes"].size(), 2u);
  json all = get(t, "/notes/?include_deleted=true")["data"]["notes"];
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[1]["deleted_at_ms"].is_number());
  // Filtering by an item id that does not exist gives an empty list, not an error.
  EXPECT_EQ(get(t, "/notes/?audio_conversion_id=other")["data"]["notes"], json::array());

  for (const char* q : {"/notes/?limit=0", "/notes/?limit=abc", "/notes/?include_deleted=yes"}) {
    expect_error_body(c.Get(q, auth(t)), 400, q);
  }
  expect_error_body(c.Post("/notes/upsert-many", auth(t), R"({"notes":[{"title":"no item"}]})",
                           "application/json"),
                    400, "missing item id");
}

TEST_F(HttpTest, UploadsRefuseTamperedExpiredAndOversizedForms) {
  std::string t = h.add_user_and_login("ann@example.org");
  auto c = h.client();
  json target = body_json(
      c.Post("/pdf/get-upload-url", auth(t), R"({"filename":"a.txt"})", "application/json"));
  EXPECT_EQ(target["signed_upload_url"],
            "http://127.0.0.1:" + std::to_string(h.port) + "/storage/upload");
  json fields = target["fields"];
  // Takes the fields by value, so each altered copy is sent as it is and the good set stays usable
  // for the upload that should succeed.
  auto post = [&](json f, const std::string& content) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : f.items()) form.push_back({k, v, "", ""});
    form.push_back({"file", content, "a.txt", "text/plain"});
    return c.Post("/storage/upload", form);
  };
  // Counts what lies directly in the uploads directory, to show whether a refused form left
  // something on disk.
  auto uploads_stored = [&] {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(h.dir.path() / "uploads")) n += e.exists();
    return n;
  };

  // Each variant breaks one thing and leaves the rest valid: a key the policy was not made for,
  // one changed character in the signature, and no policy at all.
  json other_key = fields;
  other_key["key"] = "uploads/0123456789abcdef0123456789abcdef/a.txt";
  json bad_sig = fields;
  std::string sig = bad_sig["signature"];
  sig[3] = sig[3] == 'a' ? 'b' : 'a';
  bad_sig["signature"] = sig;
  json no_policy = fields;
  no_policy.erase("policy");
  for (const auto& [name, f] : std::vector<std::pair<std::string, json>>{
           {"other key", other_key}, {"bad signature", bad_sig}, {"no policy", no_policy}}) {
    expect_error_body(post(f, "hello"), 403, name);
  }
  // Checked before the good upload, while the right number is still zero.
  EXPECT_EQ(uploads_stored(), 0);

  auto ok = post(fields, "hello");
  ASSERT_EQ(ok->status, 201);
  // The Location header is the address to give to the conversion request; it is built from the
  // signed key.
  EXPECT_EQ(ok->get_header_value("Location"), "http://127.0.0.1:" + std::to_string(h.port) +
                                                  "/storage/" + fields["key"].get<std::string>());
  EXPECT_EQ(uploads_stored(), 1);
  // A policy is good for one upload.
  expect_error_body(post(fields, "again"), 409, "reused");
  EXPECT_EQ(uploads_stored(), 1);
}

TEST_F(HttpTest, AnUploadWithoutATypeOfItsOwnIsTypedByItsName) {
  std::string t = h.add_user_and_login("ann@example.org");
  // An empty or octet-stream type says nothing about the file, so the name's ending decides, in
  // upper or lower case. A real type wins over the name, as text/markdown does for notes.txt. An
  // ending that is not known leaves octet-stream.
  const struct {
    const char* name;
    const char* sent;
    const char* stored;
  } cases[] = {
      {"letter.rtf", "application/octet-stream", "application/rtf"},
      {"memo.DOC", "", "application/msword"},
      {"book.mobi", "application/octet-stream", "application/x-mobipocket-ebook"},
      {"notes.txt", "text/markdown", "text/markdown"},
      {"blob.bin", "", "application/octet-stream"},
  };
  for (const auto& k : cases) {
    std::string key;
    auto up = post_upload(t, k.name, "some bytes", k.sent, &key);
    ASSERT_TRUE(up && up->status == 201) << k.name;
    // The type is read from the store, since the upload's answer does not show which one was kept.
    auto stored = h.store->find_upload(key);
    ASSERT_TRUE(stored) << k.name;
    EXPECT_EQ(stored->content_type, k.stored) << k.name;
  }
}

TEST(HttpLimits, ExpiredAndOversizedUploadsStoreNothing) {
  http::ServerConfig cfg;
  cfg.max_upload_bytes = 100;
  ServiceHarness small(cfg);
  http::ServerConfig past;
  // A negative lifetime makes each policy expired when it is issued, so the test does not have to
  // wait.
  past.upload_url_ttl_ms = -1000;
  ServiceHarness expired(past);
  for (auto* h : {&small, &expired}) {
    std::string t = h->add_user_and_login("ann@example.org");
    auto c = h->client();
    json fields = body_json(c.Post("/pdf/get-upload-url", auth(t), R"({"filename":"a.txt"})",
                                   "application/json"))["fields"];
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields.items()) form.push_back({k, v, "", ""});
    // 101 bytes is one over the limit of 100. The expired case sends just 10, so its age is the
    // only ground for refusal.
    form.push_back({"file", std::string(h == &small ? 101 : 10, 'x'), "a.txt", "text/plain"});
    auto r = c.Post("/storage/upload", form);
    expect_error_body(r, h == &small ? 413 : 403, h == &small ? "oversized" : "expired");
    if (h == &small) {
      EXPECT_EQ(
          body_json(r)["error_reason"],
          "The file is larger than the 100 bytes upload limit. Please upload a smaller file.");
    }
    // Neither refusal may leave a file behind, not even the part read before the limit was
    // reached.
    EXPECT_TRUE(std::filesystem::is_empty(h->dir.path() / "uploads"));
  }
}

TEST_F(HttpTest, AKindOutsideTheAcceptedTableIsRefusedWhenItsConversionIsRequested) {
  std::string t = h.add_user_and_login("ann@example.org");
  auto c = h.client();
  // The upload itself succeeds; the kind is judged when the conversion is asked for, and the
  // reason names the kind so that the user knows what was refused.
  const struct {
    const char* name;
    const char* type;
    const char* reason;
  } cases[] = {{"essay.odt", "application/vnd.oasis.opendocument.text", "ODT files"},
               {"paper.ps", "application/postscript", "PS files"}};
  for (const auto& k : cases) {
    auto up = post_upload(t, k.name, "not a document we read", k.type);
    ASSERT_TRUE(up && up->status == 201) << k.name;
    auto r = c.Post("/audio/convert-url", auth(t),
                    json({{"url", up->get_header_value("Location")}}).dump(), "application/json");
    expect_error_body(r, 415, k.name);
    EXPECT_NE(body_json(r)["error_reason"].get<std::string>().find(k.reason), std::string::npos)
        << r->body;
  }
  // A refused kind must not leave a job in the queue.
  EXPECT_EQ(body_json(c.Get("/audio/getProcessingQueue", auth(t)))["processingQueue"].size(), 0u);
}

TEST_F(HttpTest, AnUploadCutOffMidwayLeavesNothingBehind) {
  std::string t = h.add_user_and_login("ann@example.org");
  json fields = body_json(h.client().Post(
      "/pdf/get-upload-url", auth(t), R"({"filename":"big.txt"})", "application/json"))["fields"];
  // The form is written by hand because the client's own form call would send it whole. Boundary,
  // field parts and file header follow the multipart format, with the file as the last part.
  std::string head;
  for (const auto& [k, v] : fields.items())
    head += "--B\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" +
            v.get<std::string>() + "\r\n";
  head +=
      "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.txt\"\r\n"
      "Content-Type: text/plain\r\n\r\n";
  const std::string part_of_file(64 * 1024, 'x');
  {
    httplib::Client c = h.client();
    // Announces a megabyte, sends a fraction and hangs up.
    std::size_t sent = 0;
    // The announced length covers the head and one MiB of file. The client calls the function
    // below again and again for more bytes until it returns false.
    auto r = c.Post(
        "/storage/upload", head.size() + (1 << 20),
        [&](std::size_t, std::size_t, httplib::DataSink& sink) {
          if (sent == 0) sink.write(head.data(), head.size());
          // Gives up after two blocks of 64 KiB, an eighth of the file that was announced;
          // returning false makes the client abandon the request.
          if (sent >= part_of_file.size() * 2) return false;  // the connection drops
          sink.write(part_of_file.data(), part_of_file.size());
          sent += part_of_file.size();
          return true;
        },
        "multipart/form-data; boundary=B");
    // Either no answer or a refusal is fine here; what must not happen is that half a file is
    // reported as stored.
    EXPECT_FALSE(r && r->status == 201);
  }
  // The server notices the drop on its own thread; wait for it to clean up.
  const auto uploads = h.dir.path() / "uploads";
  EXPECT_TRUE(wait_until([&] { return std::filesystem::is_empty(uploads); }));
  // And the address is still unused.
  httplib::MultipartFormDataItems form;
  // The same signed fields as in the broken attempt: an upload that was cut off must not use up
  // the policy's single use.
  for (const auto& [k, v] : fields.items()) form.push_back({k, v, "", ""});
  form.push_back({"file", "short", "big.txt", "text/plain"});
  // The server may notice the drop after the folder already looks empty (before
  // the partial file existed); until then the address is rightly still claimed.
  int status = 0;
  EXPECT_TRUE(wait_until([&] {
    auto again = h.client().Post("/storage/upload", form);
    // No answer counts as -1, which ends the wait as well and then fails the check for 201.
    status = again ? again->status : -1;
    return status != 409;
  }));
  EXPECT_EQ(status, 201);
}

TEST_F(HttpTest, ConvertUrlChecksTheAddress) {
  std::string t = h.add_user_and_login("ann@example.org");
  auto c = h.client();
  // Schemes other than http and https are refused, and so are text that is no address and an
  // address without a host. All of them are turned down at the request, before a job exists.
  for (const char* url :
       {"file:///etc/passwd", "ftp://example.org/a.pdf", "not a url", "http://"}) {
    expect_error_body(
        c.Post("/audio/convert-url", auth(t), json({{"url", url}}).dump(), "application/json"), 400,
        url);
  }
  expect_error_body(
      c.Post("/audio/convert-url", auth(t), json({{"url", 5}}).dump(), "application/json"), 400,
      "number");
  // The fake fetcher knows only the pages put here, so this conversion runs without leaving the
  // machine. The page must be added before the job starts.
  h.fake_fetcher.pages["https://example.org/page"] = {"fetched words here", "text/html", ""};
  json conv = convert(t, "https://example.org/page")["audioConversion"];
  h.jobs->wait_idle();
  EXPECT_EQ(get(t, "/audio/" + conv["id"].get<std::string>())["data"]["status"], "complete");
}

TEST_F(HttpTest, CorsAnswersKnownOriginsOnly) {
  auto c = h.client();
  // A preflight as a browser sends it: the origin, then the method and headers that the real
  // request is going to use.
  httplib::Headers pre = {{"Origin", "sonvera://localhost"},
                          {"Access-Control-Request-Method", "POST"},
                          {"Access-Control-Request-Headers", "authorization,content-type"}};
  auto r = c.Options("/user/login", pre);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 204);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "sonvera://localhost");
  std::string allowed = r->get_header_value("Access-Control-Allow-Headers");
  // A header left out of this list would make the browser block each request that carries it.
  for (const char* hname :
       {"Content-Type", "Authorization", "Sonvera-Webapp-Version", "sentry-trace", "baggage"}) {
    EXPECT_NE(allowed.find(hname), std::string::npos) << hname;
  }
  EXPECT_NE(r->get_header_value("Access-Control-Allow-Methods").find("PATCH"), std::string::npos);

  auto other = c.Options("/user/login", {{"Origin", "https://evil.example"}});
  // An unknown origin still gets an answer but no permission header, and that alone makes a
  // browser keep the answer from the page.
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

  auto get_r = c.Get("/audio/", {{"Origin", "sonvera://localhost"}});
  // Refusals carry the header too; without it a page could not read the 401 and would see just a
  // failed request.
  EXPECT_EQ(get_r->status, 401);
  EXPECT_EQ(get_r->get_header_value("Access-Control-Allow-Origin"), "sonvera://localhost");
  // Scripts can read Location across origins only if it is exposed, and they need it to learn the
  // address of a finished upload.
  EXPECT_EQ(get_r->get_header_value("Access-Control-Expose-Headers"), "Location");
}

TEST(HttpLimits, ConfiguredOriginsAndRateLimits) {
  http::ServerConfig cfg;
  cfg.allowed_origins = {"http://localhost:5173"};
  // Five requests may come at once, and one more is allowed for each second that passes.
  cfg.rate_per_s = 1;
  cfg.rate_burst = 5;
  ServiceHarness h(cfg);
  auto c = h.client();
  auto r = c.Get("/health", {{"Origin", "http://localhost:5173"}});
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
  int limited = 0;
  for (int i = 0; i < 10; ++i) {
    auto x = c.Get("/audio/", {{"Authorization", "whatever"}});
    if (x->status == 429) {
      ++limited;
      expect_error_body(x, 429, "limited");
    }
  }
  // Of ten quick requests five fit the burst and about five are refused. Asking for four leaves
  // room for one allowance regained on a slow machine.
  EXPECT_GE(limited, 4);
}

TEST(HttpLimits, TheClientsOwnFilesAreNotLimited) {
  TempDir site;
  std::filesystem::create_directories(site.path() / "assets");
  storage::BlobStore::write_file_atomic(site.path() / "index.html", "<html>app</html>");
  storage::BlobStore::write_file_atomic(site.path() / "assets" / "app.js", "console.log(1)");
  http::ServerConfig cfg;
  // Naming a client directory makes the service hand out these files beside its own interface.
  cfg.client_dir = site.path();
  cfg.rate_per_s = 1;
  cfg.rate_burst = 5;
  ServiceHarness h(cfg);
  auto c = h.client();
  // More than a burst's worth of page loads, as a browser without a cache makes.
  for (int i = 0; i < 20; ++i) {
    // Odd rounds ask for the script and even ones for /home, which is no file and so gets the
    // index page. Both ways of serving must stay outside the limit.
    auto r = c.Get(i % 2 ? "/assets/app.js" : "/home");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << "file request " << i;
  }
  int limited = 0;
  // The same client then turns to an interface path, where the burst of five applies again.
  for (int i = 0; i < 10; ++i) {
    if (c.Get("/audio/", {{"Authorization", "whatever"}})->status == 429) ++limited;
  }
  EXPECT_GE(limited, 4) << "the service's own paths stay limited";
}

TEST_F(HttpTest, DeletingTheAccountRemovesItsDataAndSessions) {
  std::string t = h.add_user_and_login("ann@example.org");
  // Gives the account an item and an upload, so there are files whose removal can be checked.
  std::string id = converted_item(t, "words\n");
  auto r = h.client().Post("/user/deleteUser", auth(t), "", "application/json");
  EXPECT_EQ(r->status, 200);
  // The token was valid a moment ago; it has to stop working together with the account.
  expect_error_body(h.client().Get("/audio/", auth(t)), 401, "after deletion");
  EXPECT_FALSE(h.store->find_user_by_email("ann@example.org"));
  EXPECT_FALSE(std::filesystem::exists(h.blobs->item_dir(id)));
  // The uploaded source files go too, not just the converted items.
  EXPECT_TRUE(std::filesystem::is_empty(h.dir.path() / "uploads"));
}

TEST_F(HttpTest, UnknownPathsAnswerWithTheErrorBody) {
  // Without a client directory there is no index page to fall back on, so an unknown path is a
  // JSON 404 for reading and posting alike.
  expect_error_body(h.client().Get("/nothing/here"), 404, "unknown path");
  expect_error_body(h.client().Post("/nothing", "{}", "application/json"), 404, "unknown post");
}

TEST(HttpClientDir, ServesTheClientWithIndexFallback) {
  TempDir site;
  std::filesystem::create_directories(site.path() / "assets");
  storage::BlobStore::write_file_atomic(site.path() / "index.html", "<html>app</html>");
  storage::BlobStore::write_file_atomic(site.path() / "assets" / "app.js", "console.log(1)");
  http::ServerConfig cfg;
  cfg.client_dir = site.path();
  ServiceHarness h(cfg);
  auto c = h.client();
  // A closing slash matters: /notes is a page of the client and gets the index, while /notes/
  // belongs to the interface and wants a token. Paths under /audio/ and /media/ never fall back to
  // the index. The path that climbs out of the directory gets the index as well, not the file it
  // names. Rows with an empty body do not compare it.
  struct Case {
    std::string path;
    int status;
    std::string type;
    std::string body;
  } cases[] = {
      {"/", 200, "text/html", "<html>app</html>"},
      {"/notes", 200, "text/html", "<html>app</html>"},
      {"/readalong/a/b", 200, "text/html", "<html>app</html>"},
      {"/assets/app.js", 200, "text/javascript", "console.log(1)"},
      {"/../../etc/passwd", 200, "text/html", "<html>app</html>"},
      {"/audio/xyz/chapter/c1", 401, "application/json", ""},
      {"/notes/", 401, "application/json", ""},
      {"/media/nothing", 404, "application/json", ""},
  };
  for (const auto& cs : cases) {
    auto r = c.Get(cs.path);
    ASSERT_TRUE(r) << cs.path;
    EXPECT_EQ(r->status, cs.status) << cs.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), cs.type) << cs.path;
    if (!cs.body.empty()) {
      EXPECT_EQ(r->body, cs.body) << cs.path;
    }
  }
}

}  // namespace
}  // namespace sonvera::test
