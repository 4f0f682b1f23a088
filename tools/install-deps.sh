#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Plivora needs.
# Idempotent: when everything is present it does nothing and prints nothing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # .ci/run checks the format with it
  clang-format-14
  # libraries
  qt6-base-dev qt6-multimedia-dev
  # Qt's SVG plugins draw the bundled icons
  libqt6svg6
  # Qt's own texts (file dialog, context menus) in the interface language
  qt6-translations-l10n
  # the library account's token lives in the system keychain
  qtkeychain-qt6-dev
  libzip-dev zlib1g-dev libpugixml-dev libsimdjson-dev libsndfile1-dev libxcb1-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  # fonts for the interface text
  fonts-dejavu-core
  # the package test: the desktop entry's validator, the MIME database, and
  # dpkg-shlibdeps, which finds the Debian package's dependencies for cpack
  desktop-file-utils shared-mime-info dpkg-dev
  # screenshots of the real window, PDF checks
  xvfb xauth imagemagick poppler-utils
  # files and tools the program runs; xmllint checks the MusicXML it writes
  # against the MusicXML 4.0 schema
  unzip libxml2-utils
  # real MIDI files for the reader's tests: songs with drums, and folk tunes
  # that abc2midi turns into MIDI files (mftext dumps their events)
  planetblupi-music-midi abcmidi
  # MuseScore 3 demo scores (.mscx and .mscz) for the MuseScore reader's tests
  musescore3-common
  # LilyPond imports run the real LilyPond; its manuals' examples are the
  # import's test corpus
  lilypond lilypond-doc-html
  # LilyPond runs a file's Scheme code; it runs inside this sandbox
  bubblewrap
  # playback talks to the sound server (PulseAudio, or PipeWire's PulseAudio
  # service) through libpulse
  libpulse-dev
  # the audio output's test plays through a PulseAudio server with a null sink
  # and records its monitor; sox measures sound by hand
  pulseaudio pulseaudio-utils sox
  # tools/fetch-assets.sh takes the accordion's reed samples out of this sound
  # font (numpy measures them)
  fluid-soundfont-gm python3 python3-numpy flac
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
