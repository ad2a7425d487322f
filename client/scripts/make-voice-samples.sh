#!/usr/bin/env bash
# Records the five short voice samples of the settings view with espeak-ng and
# encodes them as MP3. The outputs are committed; run again only to change them.
# Voice and pitch are the ones the service narrates with (service/src/model/
# voices.cpp; a service test compares the two). Give voices by file name ("en"
# is British English): for a bare language tag such as "en-gb" the tool falls
# back to the language's default voice and drops the "+variant" silently.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=src/assets/audio/voices
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sample() { # name espeak-voice pitch words-per-minute
  local name=$1 voice=$2 pitch=$3 speed=$4
  local cap="${name^}"
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$tmp/$name.wav" \
    "Hi, I'm $cap. I can read your papers and web pages aloud, so you can listen wherever you are."
  lame --quiet -b 64 -m m "$tmp/$name.wav" "$out/$name-2.mp3"
}

sample will en-us+m3 45 165
sample amy en+f3 60 165
sample dan en-us+m1 35 160
sample liv en+f4 65 170
sample scarlett en-us+f2 55 165
ls -l "$out"
