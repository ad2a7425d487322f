// The yardstick of the start-up bench: a plain GTK window with a WebKitGTK
// view set up as the host sets up its own (profile folders, persistent
// cookies, the secure CORS-enabled scheme, the document-start marker,
// autoplay, no GL compositing), serving files of one folder as they are on
// disk. Whatever the host takes beyond this is the host's own cost.
// Usage: bare_window DIST_DIR   (requests for missing files go to stderr)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// Set once by main before the scheme handler is registered; on_request joins it with each
// requested path.
std::string g_dist;

// Reads the whole file into memory on every request and keeps nothing between requests, so a
// changed file shows up at the next load.
void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* file = g_build_filename(g_dist.c_str(), path.c_str(), nullptr);
  gchar* data = nullptr;
  gsize size = 0;
  // On failure `data` stays null, so the early return below has only the GError to free.
  const bool found = g_file_get_contents(file, &data, &size, nullptr);
  g_free(file);
  if (!found) {
    std::fprintf(stderr, "Asset `%s` not found\n", webkit_uri_scheme_request_get_uri(request));
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream takes over `data` and releases it with g_free, which is why it is not freed here.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, gssize(size), g_free);
  const bool html = g_str_has_suffix(path.c_str(), ".html");
  webkit_uri_scheme_request_finish(request, stream, gint64(size),
                                   html ? "text/html" : "text/javascript");
  // The request holds its own reference to the stream; this drops the one from its creation.
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_window DIST_DIR\n");
    return 2;
  }
  g_dist = argv[1];
  // Exit code 1 means that no display could be opened, 2 that the arguments were wrong.
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Sonvera");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  // Closing the window is what ends gtk_main below.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // Same layout as the host's profile: one data folder with the cache and cookies.sqlite inside
  // it.
  gchar* profile = g_build_filename(g_get_user_data_dir(), "com.sonvera.app", "webkitgtk", nullptr);
  gchar* cache = g_build_filename(profile, "cache", nullptr);
  gchar* cookies = g_build_filename(profile, "cookies.sqlite", nullptr);
  // Mode 0700 keeps the profile to its owner; a folder that already exists is fine.
  g_mkdir_with_parents(profile, 0700);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", profile, "base-cache-directory", cache, nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // Has to come before the load below, whose first request already goes to on_request.
  webkit_web_context_register_uri_scheme(context, "sonvera", &on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "sonvera");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "sonvera");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Injected at document start in all frames, so that the property exists before the page's own
  // scripts run.
  WebKitUserScript* script = webkit_user_script_new(
      "Object.defineProperty(window, '__DESKTOP_HOST__', {value: Object.freeze({})});",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr);
  webkit_user_content_manager_add_script(content, script);
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "website-policies", policies, nullptr));
  // Has to match the host's policy, or the two start-ups would differ by the cost of the GL stack.
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "sonvera://localhost/");
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
