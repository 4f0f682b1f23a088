#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally
# into build/ (Release with debug info). Shared by ./run and ./test. A failed
# build fails the script, so nothing ever runs stale binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Ninja's progress lines are dropped; its errors are kept.
cmake --build build -- -j"$(nproc)" | { grep -v '^\[' || true; }
