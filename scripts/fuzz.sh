#!/usr/bin/env bash
# Longer fuzzing than `make test` does: each target of the service
# (build/service/tests/fuzz/bin) in turn for FUZZ_SECONDS (default 300),
# over its seeds and the corpus earlier runs found, which grows in the
# build folder. A crash, a slow input or one past the memory limit stops
# that target and leaves the input in build/service/tests/fuzz/artifacts/.
# Usage: scripts/fuzz.sh [TARGET...]   (default: all of them)
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
FUZZ="$ROOT/${BUILD:-build}/service/tests/fuzz"
SECONDS_EACH="${FUZZ_SECONDS:-300}"

if [ ! -d "$FUZZ/bin" ]; then
  echo "fuzz: no fuzz targets in $FUZZ (clang++ missing, or the service not built)" >&2
  exit 1
fi
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for bin in "$FUZZ"/bin/fuzz_*; do targets+=("${bin##*/fuzz_}"); done
fi

failed=()
for t in "${targets[@]}"; do
  echo "=== fuzz $t for ${SECONDS_EACH} s"
  mkdir -p "$FUZZ/corpus/$t" "$FUZZ/artifacts/$t"
  if ! "$FUZZ/bin/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=1024 \
      -max_len=65536 -artifact_prefix="$FUZZ/artifacts/$t/" -print_final_stats=1 \
      "$FUZZ/corpus/$t" "$FUZZ/seeds/$t"; then
    failed+=("$t")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in $FUZZ/artifacts/)"
  exit 1
fi
echo "fuzz: no findings"
