#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on a fresh
# Debian 12 machine. Safe to run again: apt and npm skip what is present.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-14 clang-format libclang-rt-14-dev
  # host
  libgtk-3-dev libwebkit2gtk-4.1-dev libgl1-mesa-dri libegl-mesa0
  gstreamer1.0-plugins-good gstreamer1.0-plugins-base librsvg2-bin
  # the client shows a few emoji in its own texts
  fonts-noto-color-emoji
  libbrotli-dev libcurl4-openssl-dev nlohmann-json3-dev libsodium-dev libzip-dev
  # service
  libcpp-httplib-dev libsqlite3-dev libpoppler-cpp-dev libxml2-dev
  libespeak-ng-dev espeak-ng-data libmp3lame-dev zlib1g-dev
  # the PostgreSQL store: the client library, and the server the tests start
  # for themselves (Debian does not start it: nothing is left running)
  libpq-dev postgresql-15
  # scanned pages: recognition, its English model and page orientation
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-osd
  # converters of old Word documents and Mobipocket e-books (old presentations
  # need the office suite's soffice, too large to install here: optional)
  catdoc libmobi-tools
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils
  minisign chromium fonts-dejavu-core hyperfine wrk sox espeak-ng lame
  # the balancer of the several-instance runs, and the static server the
  # library-list bench measures against
  nginx
  python3-gi gir1.2-webkit2-4.1
  # scanned fixtures drawn from a real manual's pages
  poppler-utils img2pdf bzip2-doc
  # real-window checks of the host: a window manager, a sound server with a
  # null sink, screenshots
  openbox pulseaudio imagemagick
  # client build (Node 20 or newer is expected; Debian's is used when none is present)
  ca-certificates
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ! command -v node >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [ -f "$ROOT/client/package-lock.json" ]; then
  stamp="$ROOT/client/node_modules/.install-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$ROOT/client/package-lock.json" "$stamp"; then
    (cd "$ROOT/client" && npm ci --no-audit --no-fund)
    cp "$ROOT/client/package-lock.json" "$stamp"
  fi
fi
