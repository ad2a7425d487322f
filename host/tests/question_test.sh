#!/usr/bin/env bash
# Question boxes asked from a worker thread: "_Yes" and "_No" by their
# mnemonics, closing the box counts as no; launch; quit from the worker.
set -uo pipefail
program="$1"
send_close="$2"
source "$(dirname "$0")/xvfb_lib.sh"
scratch_session pid
fail() { echo "FAIL: $*"; cat "$work/out" 2>/dev/null; exit 1; }
start_xvfb || fail "no Xvfb display could be started"
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$program" "$work/launched" >"$work/out" 2>"$work/err" &
pid=$!
answer() {  # title, then what to do with the box
  local box
  box=$(timeout 40 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$box" ] || fail "no question box titled '$1'"
  # A busy machine can drop a key sent before the box has the focus:
  # repeat until the box is gone.
  for _ in $(seq 10); do
    if [ "$2" = close ]; then
      "$send_close" "$box" 2>/dev/null
    else
      # No window manager: keyboard focus follows the pointer.
      eval "$(xdotool getwindowgeometry --shell "$box" 2>/dev/null)" || return 0
      xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.3 key "$2"
    fi
    sleep 0.5
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
  done
  fail "question box '$1' did not go away"
}
answer "First question" alt+y
answer "Second question" alt+n
answer "Third question" close
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"; status=$?; pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
expected=$'first=yes\nsecond=no\nthird=no\nlaunch=ok\nmissing=failed'
[ "$(cat "$work/out")" = "$expected" ] || fail "unexpected answers"
for _ in $(seq 50); do [ -e "$work/launched" ] && break; sleep 0.1; done
[ -e "$work/launched" ] || fail "the launched process did not run"
echo "question boxes: ok"
