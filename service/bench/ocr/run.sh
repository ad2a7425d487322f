#!/usr/bin/env bash
# Recognition figures on scans drawn from real manuals that Debian ships.
# Prints one row per fixture; asserts nothing.
#   run.sh [BUILD_DIR]
# "tuned" pages (the bzip2 manual: prose, and pages with C listings; the
# shared MIME-info specification: XML and table listings; the GnuCOBOL
# manual: COBOL, C and shell listings) were looked at while choosing the
# noise limits, the scan rule's and the fixed-pitch rule's figures;
# "held-out" pages (the fontconfig user manual) were not, and show whether
# those choices carry over.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="${1:-$HERE/../../../build/service}"
BENCH="$BUILD/bench/ocr/ocr_bench"
TOOL="$BUILD/tests/ocr/scan_image_tool"
MAKE="$HERE/../../tests/fixtures/make_scanned_pdfs.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# set  package  file  pages  typed: whether the first page is prose, so that
# retyped on a typewriter it is the same text (a listing retyped runs into
# the paragraphs around it)
SETS=(
  "tuned    bzip2-doc   /usr/share/doc/bzip2/manual.pdf.gz           4,6,7       yes"
  "tuned    bzip2-doc   /usr/share/doc/bzip2/manual.pdf.gz           15,19,28,29 no"
  "tuned    shared-mime-info /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf 6,7,12 no"
  "tuned    gnucobol3   /usr/share/doc/gnucobol3/gnucobol.pdf.gz     6,15,19     no"
  "held-out fontconfig  /usr/share/doc/fontconfig/fontconfig-user.pdf.gz 3,5,7 yes"
)

printf '%-9s %-12s %-16s %9s %6s %8s\n' set pages fixture accuracy pages seconds
for row in "${SETS[@]}"; do
  read -r set pkg file pages typed <<<"$row"
  out="$WORK/$set-$pages"
  if ! bash "$MAKE" "$file" "$pages" "$out" "$TOOL" "$pkg" 2>"$WORK/make.log"; then
    echo "missing: $file (package $pkg)" >&2
    continue
  fi
  for f in clean-300 noisy-200 book-edge; do
    read -r acc n secs < <("$BENCH" read "$out/$f.pdf" "$out/source.pdf" 2>/dev/null)
    printf '%-9s %-12s %-16s %9s %6s %8s\n' "$set" "$pages" "$f" "$acc" "$n" "$secs"
  done
  # Single pages against the first source page; on two columns a page read
  # across the columns, or right before left, loses most of its words; the
  # typewritten page loses them when it is taken for code.
  singles=(rotated-90 skewed-2 two-columns)
  [ "$typed" = yes ] && singles+=(typewritten)
  for f in "${singles[@]}"; do
    read -r acc n secs < <("$BENCH" read "$out/$f.pdf" "$out/first.pdf" 2>/dev/null)
    printf '%-9s %-12s %-16s %9s %6s %8s\n' "$set" "$pages" "$f" "$acc" "$n" "$secs"
  done
done
