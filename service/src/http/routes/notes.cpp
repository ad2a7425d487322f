// Notes taken while listening: listing, saving, deleting.
#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "http/validate.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using nlohmann::json;
using Req = httplib::Request;
using Res = httplib::Response;

// The page comes from three steps: notes_query checks the parameters, the store looks the notes up
// under the caller's own id, and note_dto shapes each one.
void list_notes(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  store::NoteQuery q = notes_query(req.params);
  store::NotesPage page;
  try {
    page = app.store.list_notes(ctx.user.id, q);
  } catch (const store::NotFound&) {
    // Caught here because the server's exception handler would turn a NotFound into a plain 404,
    // while a cursor is a request parameter and calls for bad_request.
    throw bad_request("Unknown cursor_id.");
  }
  json notes = json::array();
  for (const auto& n : page.notes) notes.push_back(note_dto(n));
  json data = {{"notes", std::move(notes)}};
  // Left out when the store reports no further page. A client sends the value back as the
  // cursor_id parameter that notes_query reads.
  if (page.next_cursor) data["cursor_id"] = *page.next_cursor;
  send_json(res, {{"data", std::move(data)}});
}

void upsert_notes(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  std::vector<store::Note> notes = notes_to_save(app.body(req));
  // The whole list is checked before the upsert, so one unknown item refuses the request before
  // any note is written.
  for (const auto& note : notes) {
    // Updates too: an existing note may not be moved onto another user's item.
    if (!app.store.get_item(ctx.user.id, note.audio_conversion_id)) {
      throw not_found("The item of this note was not found.");
    }
  }
  json saved = json::array();
  try {
    // The notes are moved out here and must not be used afterwards; the answer is built from what
    // the store returns.
    for (const auto& n : app.store.upsert_notes(ctx.user.id, std::move(notes), util::now_ms())) {
      saved.push_back(note_dto(n));
    }
  } catch (const store::NotFound&) {
    throw not_found("A note to update was not found.");
  }
  send_json(res, {{"data", std::move(saved)}});
}

void delete_note(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  // The capture of the route's pattern, [^/]+, so it is never empty and holds no slash.
  const std::string id = req.matches[1];
  if (!app.store.delete_note(ctx.user.id, id, util::now_ms())) {
    throw not_found("This note was not found.");
  }
  send_json(res, {{"data", {{"id", id}}}});
}

}  // namespace

void add_note_routes(httplib::Server& svr, const App& app) {
  // The handlers outlive this call and keep the pointer, so the App must stay at its address while
  // the server runs.
  const App* a = &app;
  svr.Get("/notes/", [a](const Req& req, Res& res) { list_notes(*a, req, res); });
  svr.Post("/notes/upsert-many", [a](const Req& req, Res& res) { upsert_notes(*a, req, res); });
  svr.Delete(R"(/notes/([^/]+))", [a](const Req& req, Res& res) { delete_note(*a, req, res); });
}

}  // namespace sonvera::http
