#!/usr/bin/env bash
# Renders the hand-drawn SVG sources in scripts/pictures into the picture files
# the client ships. The outputs are committed; run again only after editing a
# source. Needs rsvg-convert (librsvg2-bin) and cwebp (webp).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
src=scripts/pictures
imgs=src/assets/imgs
mkdir -p "$imgs/voices" public

png() { rsvg-convert -w "$3" "$src/$1.svg" -o "$2"; }

cp "$src/logo-small.svg" "$imgs/sonveraLogoSmall.svg"
png logo-long "$imgs/sonveraLogoLong.png" 352
png waves "$imgs/waves.png" 720
png dashboard-sample "$imgs/dashboard-sample.png" 640
for n in 1 2 3; do png "avatar$n" "$imgs/avatar$n.png" 128; done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for v in will amy dan liv scarlett; do
  png "voice-$v" "$tmp/$v.png" 96
  cwebp -quiet -q 80 "$tmp/$v.png" -o "$imgs/voices/voice-$v.webp"
done
png social-og-image public/social-og-image.png 1200
# The page icon is PNG data under the .ico name.
png logo-small public/favicon.ico 64
# Quantising would shrink the PNGs further but needs tools we do not ship.
ls -l "$imgs" "$imgs/voices" public/social-og-image.png public/favicon.ico
