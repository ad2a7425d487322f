#!/usr/bin/env bash
# Links that leave the app, in a real window: outside addresses and new
# windows go to the desktop's URI handler (a stand-in xdg-open on PATH that
# records what it was given), schemes that could run local things are
# refused, a frame of the page loads where it is, and the page itself stays.
# (The engine itself never lets the page follow a file: link.)
set -uo pipefail
app="$1"

source "$(dirname "$0")/xvfb_lib.sh"
scratch_session app_pid
log="$work/run.log"
opened="$work/opened.txt"
fail() {
  echo "FAIL: $*"
  for f in "$log" "$opened"; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

start_xvfb || fail "no Xvfb display could be started"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$HOME" "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s|%s\n' "\$#" "\$1" >>"$opened"
STUB
chmod +x "$work/bin/xdg-open"
: >"$opened"

report() { grep -o -- "Asset \`__report/$1=[^\`]*\`" "$log" | sed -e "s/^Asset \`__report\/$1=//" -e 's/`$//'; }
wait_for() {
  for _ in $(seq $(($2 * 10))); do
    eval "$1" && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the host ended early"
    sleep 0.1
  done
  return 1
}

PATH="$work/bin:$PATH" "$app" 2>"$log" &
app_pid=$!
wait_for '[ -n "$(report ready)" ]' 30 || fail "the page never reported ready"
first=$(report ready | head -n1)
[ "${first#* }" = "/" ] || fail "first load: $first"
load="${first%% *}"
xdotool search --sync --onlyvisible --name '^Sonvera$' >/dev/null

# The window sits at the screen's origin: there is no window manager.
click() { xdotool mousemove "$1" "$2" sleep 0.1 click 1 sleep 0.4; }
click 95 45   # mail
click 295 45  # outside
click 495 45  # new window
click 695 45  # window.open
click 95 145  # file:
click 295 145 # unknown scheme
wait_for '[ "$(wc -l <"$opened")" -ge 4 ]' 10 || fail "the desktop was handed $(wc -l <"$opened") addresses, not 4"
click 495 145 # still here?
wait_for '[ -n "$(report still)" ]' 10 || fail "the page did not answer after the links"

expected="1|mailto:support@sonvera.app
1|https://example.com/reset?x=1
1|https://example.com/new
1|http://127.0.0.1:9/popup"
[ "$(cat "$opened")" = "$expected" ] || fail "the desktop was handed: $(cat "$opened")"
[ "$(report still)" = "$load sonvera://localhost/" ] || fail "the page was replaced: $(report still) (load $load)"
[ "$(report ready | wc -l)" = 1 ] || fail "the page loaded again: $(report ready)"
grep -q "Refused to open a x-fixture-handler: address" "$log" || fail "the unknown scheme was not refused"
grep -q "passwd" "$log" && fail "the refused address was logged whole"

# A link inside the app's own origin still navigates the window.
click 695 145
wait_for '[ "$(report ready | wc -l)" -ge 2 ]' 10 || fail "the own-origin link did not navigate"
[ "$(report ready | tail -n1 | cut -d' ' -f2)" = "/inside" ] || fail "own-origin link: $(report ready | tail -n1)"
[ "$(wc -l <"$opened")" = 4 ] || fail "an own-origin link or the page's frame went to the desktop: $(cat "$opened")"
echo "links: ok"
