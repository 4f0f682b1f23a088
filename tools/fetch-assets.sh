#!/usr/bin/env bash
# Reproduces the binary assets under assets/ from their registry packages and
# checks them against the committed copies. It is not part of the build.
#
#   Bravura.otf, Bravura-OFL.txt  npm @vexflow-fonts/bravura 1.0.2
#                                 (Bravura 1.392 by Steinberg Media Technologies,
#                                 SIL Open Font License 1.1)
#   EBGaramond12-Regular.otf,     Debian fonts-ebgaramond 0.016+git20210310
#   EBGaramond-copyright.txt      (EB Garamond by Georg Duffner, SIL Open Font
#                                 License 1.1; the text of the printed score)
#   samples/accordion-NN.flac,    Debian musescore-general-soundfont-small 0.2.1
#   samples/LICENSE.md            (MuseScore_General_Lite.sf3, MIT): the six zones
#                                 of the "Accordion" preset (bank 0, program 21),
#                                 their Ogg Vorbis streams decoded by oggdec and
#                                 stored by flac --best; the licence page made from
#                                 the font's own comment. tools/accordion_samples.py
#                                 takes them out and measures the loop points on
#                                 the decoded files.
#
# Usage: tools/fetch-assets.sh [--write]   (--write replaces the committed copies)
set -euo pipefail
cd "$(dirname "$0")/.."

write=0
[ "${1:-}" = "--write" ] && write=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent @vexflow-fonts/bravura@1.0.2 >/dev/null && tar xzf vexflow-fonts-bravura-1.0.2.tgz)

(cd "$work" && apt-get download fonts-ebgaramond >/dev/null && dpkg-deb -x fonts-ebgaramond_*.deb ebgaramond)
ebg="$work/ebgaramond/usr/share/fonts/opentype/ebgaramond"

sf3=/usr/share/sounds/sf3/MuseScore_General_Lite.sf3
[ -f "$sf3" ] || { echo "missing $sf3: run tools/install-deps.sh" >&2; exit 1; }
python3 tools/accordion_samples.py "$sf3" "$work/samples" >/dev/null
roots=(60 66 72 78 84 90)
for r in "${roots[@]}"; do
  oggdec -Q -o "$work/samples/accordion-$r.wav" "$work/samples/accordion-$r.ogg"
  flac -s -f --best --no-padding -o "$work/samples/accordion-$r.flac" "$work/samples/accordion-$r.wav"
done

declare -A files=(
  ["$work/package/bravura.otf"]="assets/fonts/Bravura.otf"
  ["$work/package/LICENSE.txt"]="assets/fonts/Bravura-OFL.txt"
  ["$ebg/EBGaramond12-Regular.otf"]="assets/fonts/EBGaramond12-Regular.otf"
  ["$work/ebgaramond/usr/share/doc/fonts-ebgaramond/copyright"]="assets/fonts/EBGaramond-copyright.txt"
  ["$work/samples/LICENSE.md"]="assets/samples/LICENSE.md"
)
for r in "${roots[@]}"; do files["$work/samples/accordion-$r.flac"]="assets/samples/accordion-$r.flac"; done

# Another flac version may pack the same audio into other bytes.
same_audio() {
  [[ "$1" == *.flac && -f "$2" ]] || return 1
  cmp -s <(flac -s -d -c --force-raw-format --endian=little --sign=signed "$1") \
         <(flac -s -d -c --force-raw-format --endian=little --sign=signed "$2")
}

status=0
for src in "${!files[@]}"; do
  dst=${files[$src]}
  if [ "$write" = 1 ]; then
    mkdir -p "$(dirname "$dst")"
    cp "$src" "$dst"
    echo "wrote $dst"
  elif cmp -s "$src" "$dst"; then
    echo "ok    $dst"
  elif same_audio "$src" "$dst"; then
    echo "ok    $dst (same audio)"
  else
    echo "DIFF  $dst"
    status=1
  fi
done

# The loop points on the decoded files: within the recording, and no sharper
# bend across the seam than within the loop.
python3 tools/accordion_samples.py "$sf3" "$work/check" --check assets/samples | tail -n ${#roots[@]} || status=1
exit $status
