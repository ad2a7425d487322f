#!/usr/bin/env bash
# Reading quality on real documents that Debian ships as package documentation.
# Prints one row per document; asserts nothing.
#   run.sh [path/to/reading_bench]
# Documents marked "tuned" were looked at while writing the reading rules;
# "held-out" ones were not, and show whether the rules carry over.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BENCH="${1:-$HERE/../../../build/service/bench/reading/reading_bench}"
CORPUS="${READING_CORPUS:-${TMPDIR:-/tmp}/sonvera-reading-corpus}"
mkdir -p "$CORPUS"

# set  package  file (as installed)
DOCS=(
  "tuned    bzip2-doc         /usr/share/doc/bzip2/manual.pdf.gz"
  "tuned    nettle-dev        /usr/share/doc/nettle-dev/nettle.pdf.gz"
  "tuned    valgrind          /usr/share/doc/valgrind/valgrind_manual.pdf.gz"
  "tuned    valgrind          /usr/share/doc/valgrind/html/manual-core.html"
  "tuned    base-files        /usr/share/common-licenses/GPL-3"
  "held-out libtasn1-doc      /usr/share/doc/libtasn1-doc/libtasn1.pdf"
  "held-out fontconfig        /usr/share/doc/fontconfig/fontconfig-user.pdf.gz"
  "held-out shared-mime-info  /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"
  "held-out zlib1g-dev        /usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz"
  "held-out gnucobol3         /usr/share/doc/gnucobol3/gnucobol.pdf.gz"
  "held-out valgrind          /usr/share/doc/valgrind/html/mc-manual.html"
  "held-out libffi-dev        /usr/share/doc/libffi8/html/The-Closure-API.html"
  "held-out base-files        /usr/share/common-licenses/Apache-2.0"
)

# A document missing from this machine comes from its package: installed when
# we may, otherwise (or when the system keeps /usr/share/doc empty) unpacked
# from the downloaded package into the corpus folder only.
fetch() {
  local pkg="$1" file="$2"
  [ -f "$file" ] && { echo "$file"; return; }
  local unpacked="$CORPUS/root$file"
  [ -f "$unpacked" ] && { echo "$unpacked"; return; }
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$pkg" >&2 ||
      { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$pkg" >&2; }
    [ -f "$file" ] && { echo "$file"; return; }
  fi
  (cd "$CORPUS" && apt-get download "$pkg" >&2 && dpkg-deb -x "$pkg"_*.deb root && rm -f "$pkg"_*.deb)
  [ -f "$unpacked" ] && echo "$unpacked"
}

args=()
for row in "${DOCS[@]}"; do
  read -r set pkg file <<<"$row"
  path="$(fetch "$pkg" "$file")"
  if [ -z "$path" ]; then
    echo "missing: $file (package $pkg)" >&2
    continue
  fi
  case "$path" in
    *.gz)
      plain="$CORPUS/$(basename "${path%.gz}")"
      [ -f "$plain" ] || gzip -dc "$path" >"$plain"
      path="$plain" ;;
  esac
  args+=("$set=$path")
done
"$BENCH" "${args[@]}"
