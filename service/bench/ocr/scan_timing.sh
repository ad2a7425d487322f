#!/usr/bin/env bash
# Time to the first preview and to the end of a 10-page and a 40-page
# scanned PDF in the real service with its default workers, and the
# service's peak memory; the same pages with their text layer first, as the
# anchor of the run. SERVICE_BIN times another build of the service.
#   scan_timing.sh BUILD_DIR
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="${1:-$HERE/../../../build/service}"
source "$HERE/../start_service.sh"
# pages  list (of the bzip2 manual's 38; the 40 take four of them twice)
RUNS=(
  "10 4,6,7,8,9,10,12,13,15,16"
  "40 $(seq -s, 3 38),4,5,6,7"
)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
for run in "${RUNS[@]}"; do
  read -r n pages <<<"$run"
  CLEAN_ONLY=1 bash "$HERE/../../tests/fixtures/make_scanned_pdfs.sh" \
    /usr/share/doc/bzip2/manual.pdf.gz "$pages" "$work/scans-$n" \
    "$BUILD/tests/ocr/scan_image_tool" bzip2-doc || { echo "no scanned fixture"; exit 0; }
  for f in source clean-300; do
    ITEMS=0 start_service "$BUILD" || exit 0
    printf '%2s pages %-10s ' "$n" "$f"
    python3 "$HERE/scan_timing.py" "$port" "$SONVERA_TOKEN" "$server_pid" "$work/scans-$n/$f.pdf"
    stop_service
    rm -rf "$work/data"
  done
done
