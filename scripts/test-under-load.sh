#!/usr/bin/env bash
# Runs the built tests while `stress` keeps the processors busy, so tests
# that lean on timing show their faults before a loaded CI runner does.
#   scripts/test-under-load.sh [ctest arguments...]
# LOAD_WORKERS: CPU hogs (default: twice the cores), REPEAT: runs of each
# test until the first failure (default 3), BUILD_DIR as for test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
CORES=$(nproc)
WORKERS=${LOAD_WORKERS:-$((CORES * 2))}
REPEAT=${REPEAT:-3}

if ! command -v stress >/dev/null; then
  echo "stress is missing: install the Debian package stress" >&2
  exit 1
fi

stress --cpu "$WORKERS" >/dev/null 2>&1 &
stress_pid=$!
# The hogs are stress's children and outlive it: stop them first.
stop_load() {
  pkill -P "$stress_pid" 2>/dev/null || true
  kill "$stress_pid" 2>/dev/null || true
  wait "$stress_pid" 2>/dev/null || true
}
trap stop_load EXIT

export QT_QPA_PLATFORM=offscreen
start=$(date +%s)
rc=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$((CORES))" --timeout 600 \
  --repeat "until-fail:$REPEAT" "$@" || rc=$?
printf '== tests under load (%d CPU hogs, load %s) took %ds\n' "$WORKERS" \
  "$(cut -d' ' -f1 /proc/loadavg)" $(($(date +%s) - start))
exit $rc
