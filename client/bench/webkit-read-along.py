#!/usr/bin/python3
"""Runs the read-along bench page in WebKitGTK (the engine of the Linux host)
and prints its report. Usage, with the page served at URL:
    DISPLAY=… /usr/bin/python3 bench/webkit-read-along.py URL [FRAMES] [NAIVE_FRAMES]
bench/run-read-along.mjs --webkit does all of it."""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url = sys.argv[1]
frames = int(sys.argv[2]) if len(sys.argv) > 2 else 600
naive_frames = int(sys.argv[3]) if len(sys.argv) > 3 else 600
status = {"code": 1, "started": False}

window = Gtk.Window()
window.set_default_size(1280, 800)
view = WebKit2.WebView()
window.add(view)
window.show_all()


def finish(code):
    status["code"] = code
    Gtk.main_quit()
    return False


def done(web_view, result):
    try:
        value = web_view.call_async_javascript_function_finish(result)
        for line in json.loads(value.to_json(0)):
            print(line, flush=True)
        finish(0)
    except GLib.Error as error:
        print(f"bench failed: {error.message}", file=sys.stderr)
        finish(1)


def on_title(web_view, _param):
    if web_view.get_title() != "read-along bench ready" or status["started"]:
        return
    status["started"] = True
    args = GLib.Variant("a{sv}", {"frames": GLib.Variant("d", frames), "naiveFrames": GLib.Variant("d", naive_frames)})
    web_view.call_async_javascript_function(
        "return await window.__bench.runAll({ frames, naiveFrames });", -1, args, None, None, None, done
    )


view.connect("notify::title", on_title)
GLib.timeout_add_seconds(1200, lambda: (print("bench timed out", file=sys.stderr), finish(2))[1])
view.load_uri(url)
Gtk.main()
sys.exit(status["code"])
