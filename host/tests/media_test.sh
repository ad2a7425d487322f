#!/usr/bin/env bash
# A bundled voice sample in the real web view under Xvfb: fetched from the
# host's own scheme, decoded, and played from a blob: address, its position
# moving. Playing straight from the scheme is reported but not required:
# WebKitGTK's media elements do not load from custom schemes.
set -uo pipefail
app="$1"

source "$(dirname "$0")/xvfb_lib.sh"
scratch_session app_pid
log="$work/run.log"
fail() { echo "FAIL: $*"; [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; exit 1; }

start_xvfb || fail "no Xvfb display could be started"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$HOME"

report() { grep -o -m1 -- "Asset \`__report/$1=[^\`]*\`" "$log" | sed -e "s/^Asset \`__report\/$1=//" -e 's/`$//'; }

"$app" 2>"$log" &
app_pid=$!
for _ in $(seq 600); do
  grep -q "__report/done=" "$log" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the host ended early"
  sleep 0.1
done
grep -q "__report/done=" "$log" || fail "the page never finished"

[ "$(report bytes)" -gt 10000 ] 2>/dev/null || fail "sample bytes: $(report bytes)"
[ "$(report decoded)" = "yes" ] || fail "sample not decoded: $(report decoded)"
[ "$(report blob-play)" = "started" ] || fail "blob address did not play: $(report blob-play) $(report blob-error)"
[ "$(report blob-time)" = "advanced" ] || fail "blob playback did not advance: $(report blob-time)"
[ "$(report ws-play)" = "started" ] || fail "the waveform's player did not play: $(report ws-play) $(report ws-error)"
[ "$(report ws-time)" = "advanced" ] || fail "the waveform's playback did not advance: $(report ws-time)"
echo "blob: $(report blob-play), $(report blob-time); straight from the scheme: $(report direct-play) $(report direct-time)$(report direct-error)"
