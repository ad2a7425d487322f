#!/usr/bin/env bash
# How papers are read: real articles that Debian's TeX documentation packages
# ship as samples, each with the LaTeX source it was made from (the bench's
# truth). Prints one row per paper; asserts nothing.
#   run.sh [path/to/papers_bench]
# Papers marked "tuned" were looked at while writing the layout and reading
# rules; "held-out" ones never were, and show whether the rules carry over.
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BENCH="${1:-$HERE/../../../build/service/bench/papers/papers_bench}"
CORPUS="${PAPERS_CORPUS:-${TMPDIR:-/tmp}/sonvera-papers-corpus}"
DOC=/usr/share/doc/texlive-doc/latex
mkdir -p "$CORPUS"

# set  package  paper (PDF and .tex or .tex.gz beside it, as installed)
PAPERS=(
  "tuned    texlive-publishers-doc  acmart/samples/sample-sigconf"
  "tuned    texlive-publishers-doc  revtex4-1/sample/aps/apssamp"
  "tuned    texlive-publishers-doc  asmeconf/asmeconf-template"
  "tuned    texlive-publishers-doc  jacow/JACoW_LaTeX_A4"
  "tuned    texlive-publishers-doc  aiaa/template_advanced"
  "tuned    texlive-publishers-doc  acmart/samples/sample-acmsmall"
  "tuned    texlive-publishers-doc  aastex/sample631"
  "tuned    texlive-publishers-doc  ieeepes/ieeepes_doc"
  "tuned    texlive-publishers-doc  mnras/mnras_guide"
  "tuned    texlive-publishers-doc  spie/article"
  "tuned    texlive-publishers-doc  elsarticle/elsdoc"
  "tuned    texlive-publishers-doc  llncs/llncsdoc"
  "tuned    texlive-publishers-doc  aguplus/aguplus"
  "tuned    texlive-publishers-doc  opteng/OptEngInstruct"
  "tuned    texlive-publishers-doc  ptptex/manptp"
  "tuned    texlive-publishers-doc  cascadilla/example"
  "held-out texlive-publishers-doc  acmart/samples/sample-acmtog"
  "held-out texlive-publishers-doc  revtex/sample/aip/aipsamp"
  "held-out texlive-publishers-doc  revtex/sample/aapm/aapmsamp"
  "held-out texlive-publishers-doc  asaetr/asaetr"
  "held-out texlive-publishers-doc  asmejour/asmejour-template"
  "held-out texlive-publishers-doc  cmpj/template"
  "held-out texlive-publishers-doc  prtec/PRTEC19-template"
  "held-out texlive-publishers-doc  quantumarticle/quantum-template"
  "held-out texlive-publishers-doc  jmlr/pmlr-sample"
  "held-out texlive-publishers-doc  ejpecp/sample"
  "held-out texlive-publishers-doc  jpsj/injpsj2"
  "held-out texlive-publishers-doc  ascelike/ascexmpl"
  "held-out texlive-publishers-doc  imac/imac"
  "held-out texlive-publishers-doc  oup-authoring-template/oup-authoring-template"
  "held-out texlive-publishers-doc  sageep/sample"
  "held-out texlive-publishers-doc  estcpmm/sample"
  "held-out texlive-publishers-doc  philosophersimprint/sample"
)

# The documentation packages are large (hundreds of MB) and only read here,
# so they are unpacked into the corpus folder rather than installed.
unpacked() {
  local pkg="$1"
  [ -f "$CORPUS/$pkg.done" ] && return 0
  (cd "$CORPUS" && rm -f "$pkg"_*.deb && apt-get download "$pkg" >&2 &&
    dpkg-deb -x "$pkg"_*.deb root && rm -f "$pkg"_*.deb && touch "$pkg.done")
}

args=()
for row in "${PAPERS[@]}"; do
  read -r set pkg paper <<<"$row"
  src=""
  for base in "$DOC/$paper" "$CORPUS/root$DOC/$paper"; do
    [ -f "$base.pdf" ] && { src="$base"; break; }
  done
  if [ -z "$src" ] && unpacked "$pkg"; then
    src="$CORPUS/root$DOC/$paper"
  fi
  if [ -z "$src" ] || [ ! -f "$src.pdf" ]; then
    echo "missing: $paper (package $pkg)" >&2
    continue
  fi
  # The paper, its source and the files the source reads in, in a folder
  # named after the class and the paper.
  name="$(echo "$paper" | tr '/' '-' | sed 's/^\([^-]*\)-.*-\([^-]*\)$/\1-\2/')"
  dir="$CORPUS/papers/$name"
  mkdir -p "$dir"
  base="$(basename "$paper")"
  cp -f "$src.pdf" "$dir/$base.pdf"
  for tex in "$(dirname "$src")"/*.tex "$(dirname "$src")"/*.tex.gz; do
    [ -f "$tex" ] || continue
    case "$tex" in
      *.gz) plain="$dir/$(basename "${tex%.gz}")"; [ -f "$plain" ] || gzip -dc "$tex" >"$plain" ;;
      *) cp -f "$tex" "$dir/" ;;
    esac
  done
  args+=("$set=$dir/$base.pdf")
done
"$BENCH" "${args[@]}"
