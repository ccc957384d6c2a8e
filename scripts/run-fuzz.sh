#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang 16 under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for a bounded time from its seeds.
# Fails on any finding (the crashing input is kept in the fuzz build folder).
#
#   scripts/run-fuzz.sh [target...]
# Environment: FUZZ_SECONDS (per target, default 20), FUZZ_PARALLEL (targets
# run at once, default 2), FUZZ_BUILD_DIR (default build-fuzz),
# FUZZ_BUILD_JOBS (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-20}
PARALLEL=${FUZZ_PARALLEL:-2}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_BUILD_JOBS:-2}

for tool in clang-16 clang++-16; do
  if ! command -v "$tool" >/dev/null; then
    echo "run-fuzz: $tool is missing: install the Debian packages clang-16 and libclang-rt-16-dev" >&2
    exit 1
  fi
done

start=$(date +%s)
CC=clang-16 CXX=clang++-16 cmake -S fuzz -B "$BUILD" -G Ninja >/dev/null
mapfile -t all < "$BUILD/fuzz-targets.txt"
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}"
built=$(date +%s)
echo "== fuzz build took $((built - start))s"

# One target: a working corpus in the build folder (the seeds stay as they
# are), a bounded run, the statistics kept in a log.
run_one() {
  local name=$1 work="$BUILD/corpus/$1" log="$BUILD/logs/$1.log"
  mkdir -p "$work" "$BUILD/logs" "$BUILD/findings/$1"
  # The tests' data of the same name seeds the target too.
  local seeds=("fuzz/corpus/$name")
  [ -d "tests/data/$name" ] && seeds+=("tests/data/$name")
  if "$BUILD/bin/fuzz_$name" "$work" "${seeds[@]}" \
      -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$BUILD/findings/$name/" >"$log" 2>&1; then
    printf 'fuzz %-16s ok, %s inputs\n' "$name" \
      "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  else
    printf 'fuzz %-16s FINDING (see %s)\n' "$name" "$log"
    tail -n 60 "$log"
    return 1
  fi
}
export -f run_one
export BUILD SECONDS_EACH
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$PARALLEL" -I{} bash -c 'run_one "$@"' _ {} || status=1
echo "== fuzz runs took $(($(date +%s) - built))s"
exit $status
