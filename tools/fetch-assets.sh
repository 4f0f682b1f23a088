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
#   samples/accordion-NN.flac,    Debian fluid-soundfont-gm 3.1
#   samples/LICENSE.md            (FluidR3_GM.sf2, MIT): one sample of each zone of
#                                 the "Reed Organ" preset (bank 0, program 20),
#                                 one free reed each, started where it has reached
#                                 its held level and brought to one level by
#                                 tools/reed_samples.py, stored by flac --best.
#                                 The same script checks them: loop, seam, no swing
#                                 of a held note, no level step at the seam.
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

sf2=/usr/share/sounds/sf2/FluidR3_GM.sf2
[ -f "$sf2" ] || { echo "missing $sf2: run tools/install-deps.sh" >&2; exit 1; }
/usr/bin/python3 tools/reed_samples.py "$sf2" "$work/samples" >/dev/null
roots=(54 60 66 72 78 84 90 96)
for r in "${roots[@]}"; do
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

# The committed files, decoded: loop within the recording, no sharper bend
# across the seam than within the loop, a held note without swing, no level
# step at the seam, and the note starting at its held level.
/usr/bin/python3 tools/reed_samples.py "$sf2" "$work/check" --check assets/samples | tail -n ${#roots[@]} || status=1
exit $status
