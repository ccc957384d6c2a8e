#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own build folder and runs every test there. Any report fails the run.
# With "thread" as the first argument it builds with ThreadSanitizer instead
# and runs the tests whose names match the second argument (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

if [ "${1:-}" = thread ]; then
  BUILD_DIR=${SANITIZE_BUILD_DIR:-build-tsan}
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRANE_SANITIZE=thread \
    -DOSTRANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS"
  export QT_QPA_PLATFORM=offscreen
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 1200 -R "${2:-.}"
  exit
fi

start=$(date +%s)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSTRANE_SANITIZE=ON \
  -DOSTRANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
built=$(date +%s)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(( JOBS * 2 ))" --timeout 1200
done_at=$(date +%s)
printf '== sanitizer build took %ds, tests %ds\n' $((built - start)) $((done_at - built))
