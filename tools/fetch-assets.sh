#!/usr/bin/env bash
# Reproduces the binary assets under assets/ from their registry packages and
# checks them against the committed copies. It is not part of the build.
#
#   Bravura.otf, Bravura-OFL.txt  npm @vexflow-fonts/bravura 1.0.2
#                                 (Bravura 1.392 by Steinberg Media Technologies,
#                                 SIL Open Font License 1.1)
#
# Usage: tools/fetch-assets.sh [--write]   (--write replaces the committed copies)
set -euo pipefail
cd "$(dirname "$0")/.."

write=0
[ "${1:-}" = "--write" ] && write=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent @vexflow-fonts/bravura@1.0.2 >/dev/null && tar xzf vexflow-fonts-bravura-1.0.2.tgz)

declare -A files=(
  ["$work/package/bravura.otf"]="assets/fonts/Bravura.otf"
  ["$work/package/LICENSE.txt"]="assets/fonts/Bravura-OFL.txt"
)
status=0
for src in "${!files[@]}"; do
  dst=${files[$src]}
  if [ "$write" = 1 ]; then
    cp "$src" "$dst"
    echo "wrote $dst"
  elif cmp -s "$src" "$dst"; then
    echo "ok    $dst"
  else
    echo "DIFF  $dst"
    status=1
  fi
done
exit $status
