#!/usr/bin/env bash
# The fixture host in a real X window under its own Xvfb: title, size, first
# navigation, marker, route fallback, local storage across two runs and a
# clean exit when the window is closed. The fixture page reports what it
# sees by requesting missing files, which the host logs to stderr.
set -uo pipefail
app="$1"
send_close="$2"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; for f in "$work"/run*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

# A free display: Xvfb refuses a number whose lock file exists.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "no Xvfb display could be started"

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
run_app "$work/run2.log"
wid=$(xdotool search --sync --onlyvisible --name '^Sonvera$' | head -n1)
[ "$(report "$work/run2.log" stored)" = "from-/readalong/7/3" ] \
  || fail "local storage not kept across runs: '$(report "$work/run2.log" stored)'"
close_app "$wid"
grep -h -e "__report" -e "readalong" "$work"/run*.log
echo "real window: ok"
