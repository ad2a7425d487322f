#!/usr/bin/env bash
# Time to the first preview and to the end of a 10-page scanned PDF in the
# real service with its default workers, and the service's peak memory; the
# same pages with their text layer first, as the anchor of the run.
#   scan_timing.sh BUILD_DIR
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="${1:-$HERE/../../../build/service}"
source "$HERE/../start_service.sh"
bash "$HERE/../../tests/fixtures/make_scanned_pdfs.sh" /usr/share/doc/bzip2/manual.pdf.gz \
  4,6,7,8,9,10,12,13,15,16 "$work/scans" "$BUILD/tests/ocr/scan_image_tool" bzip2-doc ||
  { echo "no scanned fixture"; exit 0; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"
for f in source clean-300; do
  ITEMS=0 start_service "$BUILD" || exit 0
  printf '%-10s ' "$f"
  python3 "$HERE/scan_timing.py" "$port" "$SONVERA_TOKEN" "$server_pid" "$work/scans/$f.pdf"
  stop_service
  rm -rf "$work/data"
done
