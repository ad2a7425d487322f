#!/usr/bin/env bash
# The readers against hostile documents: each input that once hurt them, at
# the size it was first seen at, read the way a job reads it (time, peak
# resident memory, outcome); then how reading grows from 1 to 4 to 16 MB on
# the worst shapes of each kind (reader_bench). Prints figures only.
#   run.sh [BUILD_DIR]          (default build/service)
# BEFORE_REF=<git ref> also reads the same inputs with that tree's readers,
# built side by side in a folder of their own (BEFORE_DIR, default under
# /tmp), in the same run. Reads are held to 150 s and 5 GB of address space.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
BUILD="${1:-$ROOT/build/service}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$ROOT/service/tests/fuzz/make_regressions.py" --full "$work/inputs"
mapfile -t inputs < <(find "$work/inputs" -type f \( -name '*.txt' -o -name '*.html' \
  -o -name '*.rtf' -o -name '*.docx' -o -name '*.pptx' \) | sort)

# Another tree's readers: its convert library, and this folder's driver
# compiled against it.
before_bin=""
if [ -n "${BEFORE_REF:-}" ]; then
  rev="$(git -C "$ROOT" rev-parse --short "$BEFORE_REF")" || exit 1
  dir="${BEFORE_DIR:-${TMPDIR:-/tmp}/sonvera-readers-$rev}"
  if [ ! -x "$dir/read_document" ]; then
    echo "building the readers of $BEFORE_REF ($rev) in $dir"
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git -C "$ROOT" archive "$rev" service | tar -x -C "$dir/src"
    # The driver joins that tree's build, so it links what its readers need.
    mkdir -p "$dir/src/service/bench/read_document"
    cp "$HERE/read_document.cpp" "$dir/src/service/bench/read_document/"
    printf 'add_executable(read_document read_document.cpp)\ntarget_link_libraries(read_document PRIVATE sonvera_convert)\n' \
      >"$dir/src/service/bench/read_document/CMakeLists.txt"
    echo 'add_subdirectory(bench/read_document)' >>"$dir/src/service/CMakeLists.txt"
    cmake -S "$dir/src/service" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      >"$dir/cmake.log" 2>&1 &&
      cmake --build "$dir/build" -j "${JOBS:-4}" --target read_document >"$dir/build.log" 2>&1 &&
      cp "$dir/build/bench/read_document/read_document" "$dir/read_document" ||
      echo "could not build $BEFORE_REF's readers (see $dir)"
  fi
  [ -x "$dir/read_document" ] && before_bin="$dir/read_document"
fi

read_with() {
  local bin="$1" file="$2"
  (ulimit -v $((5 * 1024 * 1024)); timeout 150 "$bin" "$file" 2>/dev/null) ||
    echo "$(basename "$file")   stopped (over 150 s, or killed)"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for f in "${inputs[@]}"; do
  if [ -n "$before_bin" ]; then
    printf 'before  '
    read_with "$before_bin" "$f"
  fi
  printf 'after   '
  read_with "$BUILD/bench/readers/read_document" "$f"
done
echo "load average after the inputs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
"$BUILD/bench/readers/reader_bench"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
