#!/usr/bin/env bash
# Start-up figures of the host, printed for `make bench`:
#   - time from process start to the page's first script, the host against
#     a bare WebKitGTK window with the same settings (medians and ratio over
#     PAIRS alternated pairs, default 11),
#   - total PSS of the host and its WebKit processes after the real bundle
#     has loaded (from /proc/*/smaps_rollup),
#   - size of the executable and of its asset blob,
#   - the time the asset table adds to a build (generator + compiling; COLD=1
#     also times a generation from scratch).
# Usage: host/bench/startup.sh [BUILD_DIR]   (default build/host)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/host}"
app="$build/sonvera-app"
fixture="$build/tests/sonvera-app-fixture"
bare="$build/bench/bare_window"
for f in "$app" "$fixture" "$bare" "$build/gen_assets"; do
  [ -x "$f" ] || { echo "startup.sh: $f missing; build the host first" >&2; exit 1; }
done

source "$root/host/tests/xvfb_lib.sh"
scratch_session app_pid

start_xvfb || { echo "startup.sh: no Xvfb display" >&2; exit 1; }
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
descendants() { local p; for p in $(pgrep -P "$1"); do echo "$p"; descendants "$p"; done; }

# 1. Process start to the first script, the host (the fixture host, whose
#    first inline script reports itself) against a bare WebKitGTK window set
#    up with the host's settings and serving the same page from disk. The two
#    alternate, each run on a fresh profile; medians and their ratio.
first_script_ms() {
  local log="$work/first.log" start first=""
  rm -rf "$XDG_DATA_HOME"
  start=$(now_ms)
  "$@" 2>"$log" &
  app_pid=$!
  # The page reports the wall clock of its first script, so how often this
  # loop looks does not count.
  for _ in $(seq 3000); do
    first=$(grep -o -m1 '__report/clock=[0-9]*' "$log" | head -n1 | cut -d= -f2)
    [ -n "$first" ] && break
    sleep 0.01
  done
  kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=""
  [ -n "$first" ] && echo $((first - start))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
pairs="${PAIRS:-11}"
host_times=() bare_times=()
export XDG_DATA_HOME="$work/data-first"
for i in $(seq "$pairs"); do
  # Which of the two goes first alternates too.
  if [ $((i % 2)) = 1 ]; then
    t=$(first_script_ms "$fixture") && host_times+=("$t")
    t=$(first_script_ms "$bare" "$root/host/tests/fixtures/dist") && bare_times+=("$t")
  else
    t=$(first_script_ms "$bare" "$root/host/tests/fixtures/dist") && bare_times+=("$t")
    t=$(first_script_ms "$fixture") && host_times+=("$t")
  fi
done
host_median=$(median "${host_times[@]}")
bare_median=$(median "${bare_times[@]}")
echo "start to first script over $pairs alternated pairs: host median ${host_median} ms [${host_times[*]}]"
echo "  bare WebKitGTK window median ${bare_median} ms [${bare_times[*]}]"
awk -v h="$host_median" -v b="$bare_median" 'BEGIN { if (b > 0) printf "  host / bare: %.3f\n", h / b }'

# 2. PSS once the real bundle has loaded and settled: sampled every half
#    second from 6 s on, until two seconds in a row moved it by less than
#    1 MiB (on a busy machine the page may still be loading at 6 s).
export XDG_DATA_HOME="$work/data-real"
"$app" 2>/dev/null &
app_pid=$!
pss_kb() { local p kb sum=0; for p in "$app_pid" $(descendants "$app_pid"); do
  kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null); sum=$((sum + ${kb:-0})); done; echo "$sum"; }
sleep 6
last=$(pss_kb); steady=0
for _ in $(seq 120); do
  sleep 0.5
  now=$(pss_kb)
  if [ $(((now > last ? now - last : last - now))) -lt 1024 ]; then steady=$((steady + 1)); else steady=0; fi
  last=$now
  [ "$steady" -ge 4 ] && break
done
total=0
for p in "$app_pid" $(descendants "$app_pid"); do
  kb=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null)
  name=$(cat "/proc/$p/comm" 2>/dev/null)
  [ -n "$kb" ] || continue
  echo "  pss $name ($p): $((kb / 1024)) MiB"
  total=$((total + kb))
done
kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=""
echo "total PSS after load: $((total / 1024)) MiB"

# 3. Sizes.
blob="$build/sonvera_assets_main/assets.bin"
echo "executable: $(stat -c %s "$app") bytes ($(stat -c %s "$blob") of them the compressed bundle)"

# 4. What the table adds to a build, from the last build's ninja log: the
#    generator step and compiling its two outputs. With COLD=1 the table is
#    also generated once more from scratch (no cache of compressed files).
ninja_ms() { awk -v pat="$1" '$4 ~ pat {t = $2 - $1} END {print t + 0}' "$build/.ninja_log"; }
gen=$(ninja_ms 'sonvera_assets_main/assets_index\.cpp$')
objs=$(( $(ninja_ms 'sonvera_assets_main\.dir/.*assets_index\.cpp\.o$') + $(ninja_ms 'sonvera_assets_main\.dir/.*assets_blob\.S\.o$') ))
echo "asset table in the last build: $((gen + objs)) ms ($gen ms generating, $objs ms compiling)"
if [ "${COLD:-0}" = 1 ]; then
  dist=$(sed -n 's/^SONVERA_CLIENT_DIST:PATH=//p' "$build/CMakeCache.txt")
  start=$(now_ms)
  "$build/gen_assets" --dist "$dist" --out "$work/table" --symbol sonvera_asset_blob --jobs 2 >/dev/null
  echo "asset table from scratch: $(($(now_ms) - start)) ms compressing $(find "$dist" -type f | wc -l) files"
fi
