#!/usr/bin/python3
"""Opens pages in WebKitGTK, the engine of the desktop host, with the host's
settings, and runs a script
in each once it has loaded. Reads a JSON list of {"url", "script"} steps on
standard input (each script the body of an async function) and prints the
JSON list of what the scripts returned. e2e/webkit.ts runs it under an Xvfb
of its own."""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

steps = json.load(sys.stdin)
results = []
status = {"code": 1}

# The host's settings: its window opens at 800×600, sound may start without
# a gesture, pages paint without the GL compositor, and every page carries
# the marker that tells the client it runs in the desktop host.
MARKER = (
    "Object.defineProperty(window, '__DESKTOP_HOST__', "
    "{value: Object.freeze({}), writable: false, enumerable: false, configurable: false});"
)
content = WebKit2.UserContentManager()
content.add_script(
    WebKit2.UserScript(
        MARKER,
        WebKit2.UserContentInjectedFrames.ALL_FRAMES,
        WebKit2.UserScriptInjectionTime.START,
        None,
        None,
    )
)
window = Gtk.Window()
window.set_default_size(800, 600)
view = WebKit2.WebView(
    web_context=WebKit2.WebContext.new_ephemeral(),
    user_content_manager=content,
    website_policies=WebKit2.WebsitePolicies(autoplay=WebKit2.AutoplayPolicy.ALLOW),
)
view.get_settings().set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
window.add(view)
window.show_all()


def finish(code, message=None):
    if message:
        print(message, file=sys.stderr, flush=True)
    status["code"] = code
    Gtk.main_quit()
    return False


def next_step():
    if len(results) == len(steps):
        print(json.dumps(results), flush=True)
        return finish(0)
    view.load_uri(steps[len(results)]["url"])
    return False


def ran(web_view, result):
    try:
        value = web_view.call_async_javascript_function_finish(result)
        results.append(json.loads(value.to_json(0)) if not value.is_undefined() else None)
        GLib.idle_add(next_step)
    except GLib.Error as error:
        finish(1, f"step {len(results) + 1} failed: {error.message}")


def on_load(web_view, event):
    if event != WebKit2.LoadEvent.FINISHED:
        return
    web_view.call_async_javascript_function(steps[len(results)]["script"], -1, None, None, None, None, ran)


view.connect("load-changed", on_load)
GLib.timeout_add_seconds(90, lambda: finish(2, "timed out"))
GLib.idle_add(next_step)
Gtk.main()
sys.exit(status["code"])
