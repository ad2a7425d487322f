#!/usr/bin/env bash
# A file the page generates reaches the user's Downloads folder (XDG) under
# a name that never overwrites another, and the page hears the name and path.
set -uo pipefail
app="$1"

source "$(dirname "$0")/xvfb_lib.sh"
scratch_session app_pid

fail() { echo "FAIL: $*"; [ -f "$work/run.log" ] && { echo "--- log"; cat "$work/run.log"; }; ls -la "$saved" 2>/dev/null; exit 1; }

start_xvfb || fail "no Xvfb display could be started"

export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export HOME="$work/home"
saved="$HOME/Saved files"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
echo 'XDG_DOWNLOAD_DIR="$HOME/Saved files"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
mkdir -p "$saved"
echo "older" >"$saved/notes-export.txt"

log="$work/run.log"
"$app" 2>"$log" &
app_pid=$!

count() { grep -c -- "__report/$1=" "$log"; }
wait_for_count() {
  for _ in $(seq 200); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wait_for_count ready 1 || fail "the page never reported ready"
wid=$(xdotool search --sync --onlyvisible --name '^Sonvera$' | head -n1)
[ -n "$wid" ] || fail "no window"

for n in 1 2; do
  xdotool mousemove 740 530 click 1
  wait_for_count "download-finished" "$n" || fail "download $n was not reported"
done
grep -q "__report/download-failed=" "$log" && fail "a download failed"

expected=$'Title,Body\nA,"b, c"'
[ "$(cat "$saved/notes-export.txt")" = "older" ] || fail "an existing file was overwritten"
for name in "notes-export (1).txt" "notes-export (2).txt"; do
  [ -f "$saved/$name" ] || fail "$name was not saved"
  [ "$(cat "$saved/$name")" = "$expected" ] || fail "$name holds '$(cat "$saved/$name")'"
done
# The page was told each file's name and where it went (the log shows reports decoded).
heard=$(grep -o "Asset \`__report/download-finished=[^\`]*\`" "$log" \
  | sed -e 's/^Asset `__report\/download-finished=//' -e 's/`$//')
[ "$heard" = "notes-export (1).txt|$saved/notes-export (1).txt"$'\n'"notes-export (2).txt|$saved/notes-export (2).txt" ] \
  || fail "page heard: $heard"
[ "$(ls "$saved" | wc -l)" = 3 ] || fail "unexpected files: $(ls "$saved")"
echo "downloads: ok"
