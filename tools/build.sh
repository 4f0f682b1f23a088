#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally
# into build/ (Release with debug info). Shared by ./run and ./test. A failed
# build fails the script, so nothing ever runs stale binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
# CI builds with warnings as errors; a build/ configured before learns it too.
werror=()
if [ "${CI:-}" = true ] && ! grep -qx 'PLIVORA_WERROR:BOOL=ON' build/CMakeCache.txt 2>/dev/null; then
  werror=(-DPLIVORA_WERROR=ON)
fi
if [ ! -f build/build.ninja ] || [ ${#werror[@]} -gt 0 ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${werror[@]}" >/dev/null
fi
# Ninja's progress lines are dropped; its errors are kept.
cmake --build build -- -j"$(nproc)" | { grep -v '^\[' || true; }
