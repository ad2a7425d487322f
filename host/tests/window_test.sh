#!/usr/bin/env bash
# The fixture host in a real X window under its own Xvfb: title, size, first
# navigation, marker, route fallback, local storage across two runs and a
# clean exit when the window is closed. The fixture page reports what it
# sees by requesting missing files, which the host logs to stderr.
set -uo pipefail
app="$1"
send_close="$2"
drag_source="$3"

source "$(dirname "$0")/xvfb_lib.sh"
scratch_session source_pid app_pid

fail() { echo "FAIL: $*"; for f in "$work"/run*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

start_xvfb || fail "no Xvfb display could be started"

export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export HOME="$work/home"
mkdir -p "$HOME"

# Waits until the log holds a line matching $2, up to $3 seconds.
wait_for_line() {
  local log="$1" pattern="$2" limit="$3"
  for _ in $(seq $((limit * 10))); do
    grep -q -- "$pattern" "$log" && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Value of the first report named $2 in log $1 (the decoded path after "=").
report() { grep -o -m1 -- "Asset \`__report/$2=[^\`]*\`" "$1" | sed -e "s/^Asset \`__report\/$2=//" -e 's/`$//'; }

run_app() {
  local log="$1"
  "$app" 2>"$log" &
  app_pid=$!
  wait_for_line "$log" "__report/ready=" 20 || fail "the page never reported ready ($log)"
}

close_app() {
  local wid="$1"
  "$send_close" "$wid" || fail "could not send the close request"
  local status=""
  for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"; status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "the process did not end after its window was closed"
  app_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
}

# First run.
run_app "$work/run1.log"
wid=$(xdotool search --sync --onlyvisible --name '^Sonvera$' | head -n1)
[ -n "$wid" ] || fail "no visible window titled Sonvera"
name=$(xdotool getwindowname "$wid")
[ "$name" = "Sonvera" ] || fail "window title is '$name' after the page set its own"
[ "$(report "$work/run1.log" ready)" = "Sonvera App" ] || fail "the page did not set its title"
geometry=$(xwininfo -id "$wid")
width=$(awk '/^  Width:/ {print $2}' <<<"$geometry")
height=$(awk '/^  Height:/ {print $2}' <<<"$geometry")
[ "$width" = 800 ] && [ "$height" = 600 ] || fail "window is ${width}x${height}, not 800x600"

log="$work/run1.log"
[ "$(report "$log" path)" = "/" ] || fail "first navigation went to '$(report "$log" path)', not /"
[ "$(report "$log" marker)" = "true" ] || fail "marker missing during the first script"
[ "$(report "$log" marker-after-write)" = "object" ] || fail "marker was overwritten by the page"
[ "$(report "$log" origin)" = "sonvera://localhost secure=true" ] || fail "origin: $(report "$log" origin)"
[ "$(report "$log" stored)" = "none" ] || fail "fresh profile already held local storage"
# The unknown route /readalong/7/3 served the start page, whose script ran again.
grep -q '^Asset `readalong/7/3` not found; fallback to readalong/7/3.html$' "$log" \
  || fail "no fallback line for the unknown route"
grep -q "__report/path=/readalong/7/3\`" "$log" || fail "the unknown route did not serve the start page"
[ "$(report "$log" range)" = "200 23 text/plain" ] || fail "range request: $(report "$log" range)"
grep -q 'favicon' "$log" && fail "the page icon was not served"
close_app "$wid"

# Second run: local storage from the first run is there.
log="$work/run2.log"
run_app "$log"
wid=$(xdotool search --sync --onlyvisible --name '^Sonvera$' | head -n1)
[ "$(report "$log" stored)" = "from-/readalong/7/3" ] \
  || fail "local storage not kept across runs: '$(report "$log" stored)'"

# A file dragged in from another application goes to the host, which tells
# the page with its own event; the page sees no HTML drag events for it.
xdotool mousemove 20 20 # the window sits at the origin: no window manager
touch "$work/report.pdf"
"$drag_source" 1000 100 "$work/report.pdf" 2>/dev/null &
source_pid=$!
xdotool search --sync --onlyvisible --name '^drag source$' >/dev/null
xdotool mousemove 1060 160 sleep 0.3 mousedown 1
for xy in "1040 170" "1000 200" "900 250" "700 300" "500 350" "480 360"; do xdotool mousemove $xy sleep 0.15; done
xdotool mouseup 1
wait_for_line "$log" "__report/host-file-drop=" 5 || fail "the host reported no file drop"
[ "$(report "$log" host-file-drop)" = "$work/report.pdf" ] || fail "dropped paths: $(report "$log" host-file-drop)"
[ "$(report "$log" host-file-drop-hover)" = "$work/report.pdf" ] || fail "no hover report before the drop"
grep -q "__report/page-" "$log" && fail "the page saw an outside drag"
# In and out again, released over the source: a cancelled drop.
xdotool mousemove 1060 160 sleep 0.3 mousedown 1
for xy in "1040 170" "900 250" "500 350" "480 360" "900 250" "1050 150" "1060 160"; do
  xdotool mousemove $xy sleep 0.15
done
xdotool mouseup 1
wait_for_line "$log" "__report/host-file-drop-cancelled=" 5 || fail "the host reported no cancelled drop"
[ "$(grep -c "__report/host-file-drop=" "$log")" = 1 ] || fail "a cancelled drag was reported as a drop"
grep -q "__report/page-" "$log" && fail "the page saw an outside drag"
kill "$source_pid"; wait "$source_pid" 2>/dev/null; source_pid=""

# Drag and drop inside the page still works.
xdotool mousemove 60 440 sleep 0.2 mousedown 1
for xy in "70 430" "120 420" "300 400" "480 380" "500 390"; do xdotool mousemove $xy sleep 0.15; done
xdotool mouseup 1
wait_for_line "$log" "__report/inner-drop=" 5 || fail "a drag inside the page did not reach its drop target"
[ "$(report "$log" inner-drop)" = "moved" ] || fail "inner drop carried '$(report "$log" inner-drop)'"
close_app "$wid"
grep -h -e "__report" -e "readalong" "$work"/run*.log
echo "real window: ok"
