#!/usr/bin/env bash
# The host without a display: a failure status and exactly one stderr line
# saying that running the application failed, with the cause.
set -u
app="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
HOME="$dir" XDG_DATA_HOME="$dir/data" "$app" 2>"$dir/err" >/dev/null
status=$?
[ "$status" -ne 0 ] || { echo "expected a failure status, got 0"; exit 1; }
if [ "$(wc -l <"$dir/err")" -ne 1 ] ||
   ! grep -qx 'error: running the application failed: cannot open the display' "$dir/err"; then
  echo "expected one fatal line; stderr was:"; cat "$dir/err"; exit 1
fi
echo "status $status: $(cat "$dir/err")"
