#!/usr/bin/env bash
# Runs the tests under the sanitizers:
#
#   build-asan/  every test, with AddressSanitizer and UndefinedBehaviorSanitizer
#   build-tsan/  the playback and editor tests (the mixer, its queues and the
#                threads that feed them), with ThreadSanitizer
#
#   tools/sanitize.sh [asan|tsan]     both when no argument is given
#
# Each build is a full one of its own (other flags, so ccache cannot help);
# JOBS (2 by default) sets the parallel jobs. A report from either sanitizer
# fails its test; the script ends with each run's CTest summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
jobs=${JOBS:-2}
which=${1:-both}

configure() {  # DIR KIND
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIVORA_SANITIZE="$2" \
      -DPLIVORA_BUILD_BENCH=OFF >/dev/null
  fi
}

summaries=()
status=0

if [ "$which" = both ] || [ "$which" = asan ]; then
  configure build-asan address
  cmake --build build-asan -j"$jobs" --target core_tests gui_tests plivora | { grep -v '^\[' || true; }
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  log=build-asan/sanitize.log
  # Budgets of time and memory do not hold for a sanitized build (shadow
  # memory, quarantine, two to three times slower): those tests run in the
  # plain build only.
  budgets='^(PulseAudioOutput\.AHeldNoteHasNoGapWhileTheMachineIsBusy|CliMemory\..*)$'
  (cd build-asan && QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --timeout 1800 --output-on-failure -E "$budgets") >"$log" 2>&1 || status=1
  summaries+=("asan: $(grep -E 'tests passed' "$log" | tail -1)")
fi

if [ "$which" = both ] || [ "$which" = tsan ]; then
  configure build-tsan thread
  cmake --build build-tsan -j"$jobs" --target core_tests | { grep -v '^\[' || true; }
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
  # The suites of tests/core/playback and tests/core/editor, their subfolders
  # included.
  suites=$(find tests/core/playback tests/core/editor -name '*_test.cpp' -exec grep -hoE '^TEST(_F)?\([A-Za-z]+' {} + |
    sed -E 's/^TEST(_F)?\(//' | sort -u | paste -sd'|')
  log=build-tsan/sanitize.log
  (cd build-tsan && ctest -j"$jobs" --timeout 1800 --output-on-failure -R "^($suites)\\.") >"$log" 2>&1 || status=1
  summaries+=("tsan: $(grep -E 'tests passed' "$log" | tail -1)")
fi

printf '%s\n' "${summaries[@]}"
exit $status
