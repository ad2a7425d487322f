/*
 * Implements the shell on GTK 3 and WebKitGTK: one window with one web view, whose pages come from
 * the handler given in ShellOptions. create_gtk_webkit_shell builds the window, the web context
 * and the view in that order, and run() then holds the GTK main loop until quit() or the window's
 * end. Requests, navigation, downloads and file drags arrive as signals on the main thread, while
 * calls from other threads are queued to it through invoke_on_main. What happened to downloads and
 * dragged files goes back to the page through post_event as script events. Callbacks hold a plain
 * pointer to the shell, so it has to outlive whatever may still call it.
 */
#include "shell/gtk_webkit.hpp"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "shell/downloads.hpp"
#include "shell/events.hpp"
#include "shell/navigation.hpp"

namespace sonvera::shell {
namespace {

// Lets unique_ptr own one GObject reference. It drops that reference without necessarily
// destroying the object, since others may hold their own.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
// Adopts the reference it is given and adds none, so it suits the results of *_new functions and
// not borrowed pointers from getters.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

// Set by build(). Until then it holds the id of no thread, so invoke_on_main would queue even a
// call from the main thread.
std::thread::id g_main_thread;

// Runs `fn` on the main thread: at once when called there, otherwise from
// an idle source of the default context. (g_main_context_invoke would run
// it on the calling worker whenever the loop is not running yet.)
template <typename Fn>
void invoke_on_main(Fn fn) {
  if (std::this_thread::get_id() == g_main_thread) {
    fn();
    return;
  }
  // The closure moves to the heap because it outlives this call; the destroy notify deletes it
  // when the source goes. Default priority puts it ahead of idle work such as redraws.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Fn*>(data))();
        // Removing the source makes the closure run exactly once.
        return G_SOURCE_REMOVE;
      },
      new Fn(std::move(fn)), [](gpointer data) { delete static_cast<Fn*>(data); });
}

// GTK signals to work around WebKitGTK's drag-and-drop handling.
// WebKitWebView handles every drag itself and gtk_drag_dest_unset() on it
// also ends drag-and-drop inside the page. Drags from other applications
// have no source widget in this process; those alone are taken over here,
// before the view's class handlers run. GTK emits drag-leave right before
// drag-drop, so a leave only counts as a cancel if no drop follows it in
// the same main-loop turn. Remove when the engine offers a drop hook.
namespace dnd_workaround {

// What is known of the one drag from another application now over the view. It goes back to its
// defaults after a drop, after a cancel and when a different drag context appears.
struct ExternalDrag {
  // Compared by address to tell drags apart, and passed to gtk_drag_finish when the drop ends. No
  // reference is held.
  GdkDragContext* context = nullptr;  // identity only
  // Motion events come in a stream; this limits the drag to one request for its data.
  bool data_requested = false;
  // True once the data has arrived, even when it held no usable path.
  bool have_paths = false;
  bool hover_reported = false;
  // Set by on_drag_drop. It tells the queued leave that this was no cancel, and the data handler
  // that it has to complete the drop.
  bool dropping = false;
  guint drop_time = 0;
  // Id of the idle source that will report a cancel; 0 when none is queued.
  guint pending_leave = 0;
  std::vector<std::string> paths;
};

}  // namespace dnd_workaround

// GTK and WebKit are touched on the main thread alone. quit(), post_event() and ask_yes_no() may
// be called from other threads because they pass their work to invoke_on_main. Those closures
// capture a plain `this`, which is why main() releases the shell at the end instead of destroying
// it.
class GtkWebKitShell final : public Shell {
 public:
  explicit GtkWebKitShell(ShellOptions options) : options_(std::move(options)) {}
  ~GtkWebKitShell() override {
    // The queued callback holds a plain pointer to this object, so it has to go first. Destroying
    // the window then runs the "destroy" handler, which clears window_ and view_.
    if (drag_.pending_leave) g_source_remove(drag_.pending_leave);
    if (window_) gtk_widget_destroy(window_);
  }

  std::string build();

  void run() override {
    // With the window gone or a quit already asked for, nothing would end the loop. A worker's
    // quit() that comes after this check is not lost: its closure is queued and runs inside the
    // loop, when running_ is true.
    if (quit_requested_ || !window_) return;
    running_ = true;
    gtk_main();
    running_ = false;
  }

  void quit() override {
    quit_requested_ = true;  // also covers a quit before the loop runs
    invoke_on_main([this] {
      // gtk_main_quit is valid only inside a running loop; an earlier quit is covered by the flag
      // that run() checks.
      if (running_) gtk_main_quit();
    });
  }

  void post_event(const std::string& name, const std::string& json_payload) override {
    std::string script = event_dispatch_script(name, json_payload);
    // The closure owns the finished script, as the caller's strings may be gone when it runs.
    // view_ is tested inside it because the window can be destroyed while it waits in the queue.
    invoke_on_main([this, script = std::move(script)] {
      if (view_)
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    });
  }

  bool ask_yes_no(const std::string& title, const std::string& message) override;

  bool launch(const std::vector<std::string>& argv) override {
    // The list needs at least a program name, which is looked up in PATH. A true result means the
    // program was started, not that it succeeded.
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers borrow from `argv`, which outlives the call; the cast only satisfies the C
    // signature. The null added below marks the end of the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib detaches the child itself.
    const gboolean ok = g_spawn_async(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                      nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return ok;
  }

 private:
  GtkWidget* make_question(const std::string& title, const std::string& message);
  std::string make_window();
  std::string make_context(GPtr<WebKitWebContext>& context);
  std::string make_view(WebKitWebContext* context);
  void show();

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer);
  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*,
                                    guint, guint, gpointer);
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  void leave_app(Navigation choice, const std::string& url);
  void begin_external_drag(GdkDragContext* context);
  void request_paths(GdkDragContext* context, guint time);
  void finish_drop(guint time);

  ShellOptions options_;
  // Set in make_view before the navigation handlers are connected; they compare each address with
  // it.
  std::string own_origin_;
  // Owned by GTK. The window holds the view, and the "destroy" handler sets both pointers to null,
  // so code that may run late has to test them.
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::thread::id main_thread_ = std::this_thread::get_id();
  std::atomic<bool> running_{false};
  // Atomic because quit() may write it on a worker while run() reads it on the main thread.
  std::atomic<bool> quit_requested_{false};
  dnd_workaround::ExternalDrag drag_;
};

// Returns an empty string on success, otherwise the reason for the failure. The order is fixed:
// GTK must be initialised before any widget is made, the view needs the context at construction,
// and it is placed in the window. The local context reference may go at the end because the view
// keeps its own.
std::string GtkWebKitShell::build() {
  if (!gtk_init_check(nullptr, nullptr)) return "cannot open the display";
  // Recorded before anything can call invoke_on_main or ask_yes_no, which both decide by thread
  // id.
  main_thread_ = g_main_thread = std::this_thread::get_id();
  if (std::string error = make_window(); !error.empty()) return error;
  GPtr<WebKitWebContext> context;
  if (std::string error = make_context(context); !error.empty()) return error;
  if (std::string error = make_view(context.get()); !error.empty()) return error;
  show();
  return {};
}

std::string GtkWebKitShell::make_window() {
  const WindowConfig& cfg = *options_.window;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window_) return "cannot create the window";
  // The label becomes the widget name and the window role, not visible text. The std::string
  // copies here and below supply the terminating null that a string_view does not promise.
  gtk_widget_set_name(window_, std::string(cfg.label).c_str());
  gtk_window_set_role(GTK_WINDOW(window_), std::string(cfg.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window_), std::string(cfg.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), cfg.width, cfg.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), cfg.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window_), cfg.decorations);
  gtk_window_set_deletable(GTK_WINDOW(window_), cfg.closable);
  gtk_window_set_keep_above(GTK_WINDOW(window_), cfg.always_on_top);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), cfg.skip_taskbar);
  if (cfg.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // A position needs both coordinates; with one missing the window manager places the window.
  if (cfg.x && cfg.y) gtk_window_move(GTK_WINDOW(window_), *cfg.x, *cfg.y);
  if (!options_.icon_rgba.empty()) {
    const int size = options_.icon_size;
    // The pixbuf does not copy the pixels, so the icon bytes must outlive it; main() passes the
    // process-wide configuration. A row is size * 4 bytes: 128 for a 32-pixel icon, 4096 for all
    // its rows.
    GPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(options_.icon_rgba.data(), GDK_COLORSPACE_RGB,
                                                  TRUE, 8, size, size, size * 4, nullptr, nullptr));
    gtk_window_set_icon(GTK_WINDOW(window_), icon.get());
  }
  // Runs when the user closes the window and when the destructor destroys it. Clearing the
  // pointers turns late post_event closures into no-ops. If the loop is not running yet, run()
  // sees the null window_ and returns at once.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<GtkWebKitShell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                     if (shell->running_) gtk_main_quit();
                   }),
                   this);
  return {};
}

// Profile: data and caches under one folder named by the identifier.
std::string GtkWebKitShell::make_context(GPtr<WebKitWebContext>& context) {
  GString_ profile(g_build_filename(g_get_user_data_dir(), options_.profile_name.c_str(), nullptr));
  GString_ data_dir(g_build_filename(profile.get(), "webkitgtk", nullptr));
  GString_ cache_dir(g_build_filename(profile.get(), "webkitgtk", "cache", nullptr));
  GString_ cookies(g_build_filename(data_dir.get(), "cookies.sqlite", nullptr));
  // A folder that already exists counts as success. Mode 0700 keeps cookies and page data to the
  // user.
  if (g_mkdir_with_parents(data_dir.get(), 0700) != 0)
    return std::string("cannot create the profile folder ") + data_dir.get();
  GPtr<WebKitWebsiteDataManager> data_manager(webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  if (!data_manager) return "cannot create the web view's data manager";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookies.get(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  // The context takes its own reference to the data manager, so the local one may go when this
  // function returns.
  context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  if (!context) return "cannot create the web view's context";
  // `this` is passed without a destroy notify: WebKit neither owns the shell nor keeps it alive.
  webkit_web_context_register_uri_scheme(context.get(), options_.scheme.c_str(), &on_scheme_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, options_.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, options_.scheme.c_str());
  g_signal_connect(context.get(), "download-started", G_CALLBACK(&on_download_started), this);
  return {};
}

std::string GtkWebKitShell::make_view(WebKitWebContext* context) {
  const WindowConfig& cfg = *options_.window;
  GPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserScript* script = webkit_user_script_new(
      options_.document_start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // The manager keeps its own reference to the script, so the one from its creation is dropped
  // right after.
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);

  GPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // These properties can be set only at construction, hence g_object_new with all of them at once.
  // The view takes its own references, and the local owners may go.
  view_ =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content.get(), "website-policies", policies.get(), nullptr));
  if (!view_) return "cannot create the web view";
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
  // The page is a document with a few 2D transitions: painting it without
  // the GL compositor keeps the GL stack and its buffers out of the web
  // process, about 80 MiB of its ~200 MiB after load where GL is a software
  // rasteriser (Xvfb, virtual machines).
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, options_.developer_tools);
  if (!cfg.user_agent.empty())
    webkit_settings_set_user_agent(settings, std::string(cfg.user_agent).c_str());

  // Without file_drop none of these handlers is connected and WebKit treats outside drags in its
  // own way.
  if (cfg.file_drop) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(&on_drag_motion), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(&on_drag_drop), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(&on_drag_leave), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(&on_drag_data_received), this);
  }

  own_origin_ = url_origin(options_.start_url).value_or(options_.scheme + "://");
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&on_create), this);

  // A new widget's reference is floating; the container takes it over and from then on owns the
  // view.
  gtk_container_add(GTK_CONTAINER(window_), view_);
  // Comes after the handlers are connected, so the first navigation already passes through
  // on_decide_policy.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), options_.start_url.c_str());
  return {};
}

void GtkWebKitShell::show() {
  const WindowConfig& cfg = *options_.window;
  // Both states are requested before the window is shown, so it can appear in them directly.
  if (cfg.maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (cfg.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));
  if (cfg.visible) {
    gtk_widget_show_all(window_);
    // Focus counts only for a visible window; an invisible one stays unshown whatever this setting
    // says.
    if (cfg.focus) {
      gtk_window_present(GTK_WINDOW(window_));
      gtk_widget_grab_focus(view_);
    }
  }
}

// Answers a request in one go on the main thread: the handler returns the whole body, so a slow
// handler holds up the window.
void GtkWebKitShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkWebKitShell*>(self);
  std::optional<SchemeResponse> answer;
  if (shell->options_.handler)
    answer = shell->options_.handler(webkit_uri_scheme_request_get_uri(request));
  // Reached when no handler is set or when it has nothing for the address; the page sees a failed
  // load rather than a status code.
  if (!answer) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
    webkit_uri_scheme_request_finish_error(request, error);
    // WebKit copies the error, so this one is still ours to free.
    g_error_free(error);
    return;
  }
  // The decoded buffer goes to WebKit as it is: GBytes takes it over.
  const gsize size = answer->body.size();
  // The size had to be read first, since release() sets it to 0. From here the GBytes owns the
  // buffer and frees it with std::free, matching the malloc behind Bytes.
  unsigned char* body = answer->body.release();
  GBytes* bytes = g_bytes_new_with_free_func(body, size, &std::free, body);
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so the buffer lives until WebKit has finished
  // with the stream.
  g_bytes_unref(bytes);
  GPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer->status),
                                        nullptr);
  if (!answer->content_type.empty())
    webkit_uri_scheme_response_set_content_type(response.get(), answer->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Links that leave the app open in the desktop's own programs; the window
// keeps the app. New windows are never made: the one window is the app.
void GtkWebKitShell::leave_app(Navigation choice, const std::string& url) {
  // Addresses may carry what their owner would not log: the scheme is enough.
  const std::string scheme = url.substr(0, url.find(':'));
  // Navigation::stay matches neither branch: a new-window request for the app's own page ends here
  // without a message.
  if (choice == Navigation::to_system) {
    if (!launch(system_open_command(url)))
      g_printerr("Could not hand a %s: address to the desktop\n", scheme.c_str());
  } else if (choice == Navigation::refuse) {
    g_printerr("Refused to open a %s: address from the page\n", scheme.c_str());
  }
}

gboolean GtkWebKitShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  // Other decisions, such as those on responses, are no navigation decisions, so the cast below
  // would be wrong for them. FALSE leaves them to WebKit.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* shell = static_cast<GtkWebKitShell*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  const Navigation choice = choose_navigation(url, shell->own_origin_);
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // Moving within the app's own origin is left to WebKit, unless it asks for a second window.
  if (choice == Navigation::stay && !new_window) return FALSE;
  // The engine asks the same for the page's frames and cannot say which
  // frame it is: a frame loads by itself, a link the user follows does not.
  if (!new_window && !webkit_navigation_action_is_user_gesture(action)) return FALSE;
  // Two cases get here: any request for a new window, and a link followed by the user that leaves
  // the app. The window stays on its page, and leave_app decides what becomes of the address.
  webkit_policy_decision_ignore(decision);
  shell->leave_app(choice, url);
  return TRUE;
}

// A scripted window.open() asks for the window without a policy decision.
GtkWidget* GtkWebKitShell::on_create(WebKitWebView*, WebKitNavigationAction* action,
                                     gpointer self) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  auto* shell = static_cast<GtkWebKitShell*>(self);
  const Navigation choice = choose_navigation(url, shell->own_origin_);
  // An address of the app itself is dropped without a message, as there is no second window to
  // show it in.
  if (choice != Navigation::stay) shell->leave_app(choice, url);
  // Null tells WebKit that no view was made, so nothing opens.
  return nullptr;
}

// Downloads (the page's generated files) go to the user's Downloads folder
// under a name that never overwrites a file; the page hears where each went.
namespace {

// Attached to the WebKitDownload and deleted along with it, so the three signal handlers share it
// without owning it.
struct DownloadState {
  std::string name;  // as suggested by the page, made safe
  std::string path;  // reserved, empty until a destination is chosen
  // Set when no file could be reserved or when WebKit reports a failure; the "finished" handler
  // reads it to choose the event.
  bool failed = false;
};

std::string downloads_folder() {
  // Null when the user has no such folder configured; the fallback below then applies.
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    // Unset XDG folders resolve to the home folder itself.
    if (g_strcmp0(xdg, g_get_home_dir()) != 0) return xdg;
  }
  GString_ fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

// File names are plain bytes and need not be UTF-8. The result is valid UTF-8 for messages and
// JSON, but may differ from the real name, so file operations keep using the original path.
std::string display_path(const std::string& path) {
  GString_ shown(g_filename_display_name(path.c_str()));
  return shown.get();
}

}  // namespace

void GtkWebKitShell::on_download_started(WebKitWebContext*, WebKitDownload* download,
                                         gpointer self) {
  // Each download goes through "decide-destination", which reserves a file, perhaps "failed", and
  // then "finished", which reports to the page. The state links these steps.
  auto* state = new DownloadState();
  g_object_set_data_full(G_OBJECT(download), "sonvera-download", state,
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  g_signal_connect(
      download, "decide-destination",
      G_CALLBACK(+[](WebKitDownload* d, gchar* suggested, gpointer) -> gboolean {
        auto* st = static_cast<DownloadState*>(g_object_get_data(G_OBJECT(d), "sonvera-download"));
        st->name = safe_download_name(suggested ? suggested : "");
        auto path = reserve_download_path(downloads_folder(), st->name);
        // Cancelling leads to "failed" and then "finished", so the page still hears of it. The
        // path stays empty, which tells "finished" that there is no file to remove.
        if (!path) {
          st->failed = true;
          webkit_download_cancel(d);
          return TRUE;
        }
        st->path = *path;
        GString_ uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
        // The empty file reserved the name; the download replaces it.
        webkit_download_set_allow_overwrite(d, TRUE);
        // The destination is given as a URI, so the reserved path was converted first, with
        // special characters escaped.
        webkit_download_set_destination(d, uri.get());
        return TRUE;
      }),
      nullptr);
  g_signal_connect(
      download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer) {
        auto* st = static_cast<DownloadState*>(g_object_get_data(G_OBJECT(d), "sonvera-download"));
        st->failed = true;
      }),
      nullptr);
  // Emitted after "failed" too.
  g_signal_connect(
      download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer data) {
        auto* shell = static_cast<GtkWebKitShell*>(data);
        auto* st = static_cast<DownloadState*>(g_object_get_data(G_OBJECT(d), "sonvera-download"));
        // The name on disk wins over the suggested one, as it may carry a number: "a (1).txt" when
        // "a.txt" was taken. Without a reserved path the suggested name has to do.
        GString_ base(st->path.empty() ? g_strdup(st->name.c_str())
                                       : g_path_get_basename(st->path.c_str()));
        const std::string name = display_path(base.get());
        const std::string shown = display_path(st->path);
        if (st->failed) {
          // Removes the reserved file, empty or partly written, so a failed download leaves
          // nothing behind.
          if (!st->path.empty()) g_unlink(st->path.c_str());
          g_printerr("Download of %s failed\n", name.c_str());
          shell->post_event(std::string(kDownloadFailedEvent), download_payload(name, ""));
        } else {
          shell->post_event(std::string(kDownloadFinishedEvent), download_payload(name, shown));
        }
      }),
      self);
}

GtkWidget* GtkWebKitShell::make_question(const std::string& title, const std::string& message) {
  // The message goes through "%s" so that a percent sign in it is not read as a format. Having the
  // window as parent means the dialog is destroyed with it.
  GtkWidget* dialog =
      gtk_message_dialog_new(window_ ? GTK_WINDOW(window_) : nullptr,
                             GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES, "_No", GTK_RESPONSE_NO,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  return dialog;
}

bool GtkWebKitShell::ask_yes_no(const std::string& title, const std::string& message) {
  // Waiting on a future here would block the very loop that has to deliver the answer, so
  // gtk_dialog_run runs a nested loop instead.
  if (std::this_thread::get_id() == main_thread_) {
    GtkWidget* dialog = make_question(title, message);
    // Closing the dialog without choosing gives another response code and so counts as no.
    const bool yes = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(dialog);
    return yes;
  }
  // Carries the answer from the main thread to the waiting worker.
  struct Pending {
    std::promise<bool> answer;
    bool answered = false;
    void settle(bool yes) {
      // An answer is followed by the dialog's destruction, which settles again with false. The
      // first call wins; a second set_value would throw.
      if (answered) return;
      answered = true;
      answer.set_value(yes);
    }
  };
  auto pending = std::make_shared<Pending>();
  std::future<bool> answer = pending->answer.get_future();
  invoke_on_main([this, pending, title, message] {
    GtkWidget* dialog = make_question(title, message);
    // Both handlers use this one holder, but only the "destroy" connection has a notify that
    // deletes it. "response" therefore settles before it destroys the dialog and does not touch
    // the holder afterwards.
    auto* holder = new std::shared_ptr<Pending>(pending);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
          (*static_cast<std::shared_ptr<Pending>*>(data))->settle(response == GTK_RESPONSE_YES);
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        holder, nullptr, GConnectFlags(0));
    // Destroyed without an answer (e.g. with its parent): that is a no.
    g_signal_connect_data(
        dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          (*static_cast<std::shared_ptr<Pending>*>(data))->settle(false);
        }),
        holder,
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Pending>*>(data); },
        GConnectFlags(0));
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
  });
  // Blocks the worker without a time limit: it returns only after the main loop has run the
  // closure and the dialog has been answered or destroyed.
  return answer.get();
}

void GtkWebKitShell::begin_external_drag(GdkDragContext* context) {
  // Motion and drop both call this; for a drag already known, the collected state has to survive.
  if (drag_.context == context) return;
  // A leave still queued belongs to the previous drag; left in place, it would report a cancel and
  // wipe the new drag's state.
  if (drag_.pending_leave) g_source_remove(drag_.pending_leave);
  drag_ = {};
  drag_.context = context;
}

void GtkWebKitShell::request_paths(GdkDragContext* context, guint time) {
  // The reply comes later through on_drag_data_received, so a second request would bring the same
  // data twice.
  if (drag_.data_requested) return;
  drag_.data_requested = true;
  gtk_drag_get_data(view_, context, gdk_atom_intern_static_string("text/uri-list"), time);
}

void GtkWebKitShell::finish_drop(guint time) {
  post_event(std::string(kFileDropEvent), file_drop_payload(drag_.paths));
  // TRUE reports success and FALSE tells the source not to delete its data: the files are copied
  // from, never moved. The reset follows because it clears the context used here.
  gtk_drag_finish(drag_.context, TRUE, FALSE, time);
  drag_ = {};
}

gboolean GtkWebKitShell::on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                        gpointer self) {
  if (gtk_drag_get_source_widget(context)) return FALSE;  // a drag inside the page
  auto* shell = static_cast<GtkWebKitShell*>(self);
  shell->begin_external_drag(context);
  if (shell->drag_.pending_leave) {  // came back before the leave was reported
    g_source_remove(shell->drag_.pending_leave);
    shell->drag_.pending_leave = 0;
  }
  shell->request_paths(context, time);
  // Tells the source that a copy would be accepted. Returning TRUE then claims the drag and keeps
  // the view's own handler out.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean GtkWebKitShell::on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                                      gpointer self) {
  if (gtk_drag_get_source_widget(context)) return FALSE;
  auto* shell = static_cast<GtkWebKitShell*>(self);
  shell->begin_external_drag(context);
  // GTK sends the leave just before the drop; removing the queued report keeps this drop from
  // being announced as a cancel.
  if (shell->drag_.pending_leave) {
    g_source_remove(shell->drag_.pending_leave);
    shell->drag_.pending_leave = 0;
  }
  shell->drag_.dropping = true;
  shell->drag_.drop_time = time;
  // Paths that arrived during the hover let the drop finish now. Otherwise `dropping` makes
  // on_drag_data_received finish it, and request_paths asks only if the hover has not done so
  // already.
  if (shell->drag_.have_paths) {
    shell->finish_drop(time);
  } else {
    shell->request_paths(context, time);
  }
  return TRUE;
}

void GtkWebKitShell::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint,
                                   gpointer self) {
  if (gtk_drag_get_source_widget(context)) return;
  auto* shell = static_cast<GtkWebKitShell*>(self);
  // Keeps the view's own handler from seeing the leave of a drag it was never shown.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // After a finished drop the stored context is null, so a late leave is ignored; so is a second
  // leave while one is queued.
  if (shell->drag_.context != context || shell->drag_.pending_leave) return;
  shell->drag_.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* s = static_cast<GtkWebKitShell*>(data);
        s->drag_.pending_leave = 0;
        // By the time the idle source runs, a drop that followed the leave has set `dropping` or
        // removed this source. Reaching this point without a drop means the drag really left.
        if (!s->drag_.dropping) {
          s->post_event(std::string(kFileDropCancelledEvent), "null");
          s->drag_ = {};
        }
        return G_SOURCE_REMOVE;
      },
      shell);
}

void GtkWebKitShell::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                           GtkSelectionData* data, guint, guint time,
                                           gpointer self) {
  if (gtk_drag_get_source_widget(context)) return;
  auto* shell = static_cast<GtkWebKitShell*>(self);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  // Data for a drag that has since been replaced or ended must not end up in the current one's
  // paths.
  if (shell->drag_.context != context) return;
  shell->drag_.paths.clear();
  // Null when the data is no URI list; the path list then stays empty.
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (GString_ path{g_filename_from_uri(*uri, nullptr, nullptr)})
        shell->drag_.paths.emplace_back(path.get());
    }
    g_strfreev(uris);
  }
  shell->drag_.have_paths = true;
  if (shell->drag_.dropping) {
    // The drop was waiting for this data. finish_drop also resets the state, so no hover event is
    // sent for it.
    shell->finish_drop(time);
  } else if (!shell->drag_.hover_reported) {
    // The hover goes out once per drag, when its paths are known, even if there are none.
    shell->drag_.hover_reported = true;
    shell->post_event(std::string(kFileDropHoverEvent), file_drop_payload(shell->drag_.paths));
  }
}

}  // namespace

Result<std::unique_ptr<Shell>> create_gtk_webkit_shell(ShellOptions options) {
  // Checked here because the build steps dereference it without a test. The pointer is kept, not
  // the configuration, so the caller's WindowConfig must outlive the shell.
  if (!options.window) return std::string("no window configured");
  auto shell = std::make_unique<GtkWebKitShell>(std::move(options));
  // On failure the half-built shell is destroyed on return, along with any window it had made.
  if (std::string error = shell->build(); !error.empty()) return error;
  return std::unique_ptr<Shell>(std::move(shell));
}

}  // namespace sonvera::shell
