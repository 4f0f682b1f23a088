#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally
# into build/ (Release with debug info). Shared by ./run and ./test.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -- -j"$(nproc)" | grep -v '^\[' || true
exit "${PIPESTATUS[0]}"
