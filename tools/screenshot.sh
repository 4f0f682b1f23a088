#!/usr/bin/env bash
# Starts the editor in a virtual display and saves a screenshot of the window.
#   tools/screenshot.sh OUT.png [SECONDS] [-- plivora arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: tools/screenshot.sh OUT.png [SECONDS] [-- ARGS]}")
wait_s=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
[ "${1:-}" = "--" ] && shift
./tools/build.sh >/dev/null
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  ./build/plivora "$@" &
  pid=$!
  sleep '"$wait_s"'
  import -window root "'"$out"'"
  kill $pid
' _ "$@"
echo "$out"
