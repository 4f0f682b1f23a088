#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#
#   tools/fuzz.sh TARGET [SECONDS]     e.g. tools/fuzz.sh instrument_fuzz 600
#   tools/fuzz.sh --list
#
# The corpus grows in fuzz/corpus-TARGET (not committed), seeded from
# fuzz/seeds/TARGET; fuzz/TARGET.dict, when present, lends the format's
# words. Crashes land in fuzz/artifacts/; turn each one into a regression
# test before fixing it.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh

if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIVORA_FUZZ=ON >/dev/null
fi
cmake --build build-fuzz

if [ "${1:-}" = "--list" ] || [ $# -lt 1 ]; then
  ls build-fuzz/fuzz | grep '_fuzz$' || true
  exit 0
fi
target=$1
seconds=${2:-60}
mkdir -p "fuzz/corpus-$target" fuzz/artifacts
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds+=("fuzz/seeds/$target")
# A dictionary of the format's words, when the target has one (fuzz/TARGET.dict).
dict=()
[ -f "fuzz/$target.dict" ] && dict+=("-dict=fuzz/$target.dict")
"build-fuzz/fuzz/$target" "fuzz/corpus-$target" "${seeds[@]}" "${dict[@]}" \
  -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 -max_len=1048576 \
  -artifact_prefix=fuzz/artifacts/ -print_final_stats=1
