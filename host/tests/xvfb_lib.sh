# Sourced by the window tests and the start-up bench: a private Xvfb that
# exports DISPLAY, and a scratch session that stops it at exit. Xvfb picks a
# free display itself (-displayfd), so tests running side by side never share one.
start_xvfb() {
  local fifo_dir number=""
  fifo_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    number=$(tr -dc 0-9 <"$fifo_dir/display")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -rf "$fifo_dir"
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$number"
}

# A scratch folder ($work) for one run, removed when the script exits, after
# the processes whose ids it keeps in the named variables (started empty
# here) and the Xvfb are stopped: `scratch_session app_pid source_pid`.
scratch_session() {
  work=$(mktemp -d)
  xvfb_pid=""
  _scratch_pids=("$@")
  local v
  for v in "$@"; do printf -v "$v" '%s' ""; done
  trap _scratch_cleanup EXIT
}

_scratch_cleanup() {
  local v
  for v in "${_scratch_pids[@]}" xvfb_pid; do
    [ -n "${!v:-}" ] && kill "${!v}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
}
