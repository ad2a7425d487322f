# Sourced by the window tests: starts a private Xvfb and exports DISPLAY;
# the caller kills $xvfb_pid. Xvfb picks a free display itself
# (-displayfd), so tests running side by side never share one.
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
