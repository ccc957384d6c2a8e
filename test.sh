#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS

stage_start=$(date +%s)
stage() {
  local now
  now=$(date +%s)
  printf '== %s took %ds\n' "$1" $((now - stage_start))
  stage_start=$now
}

scripts/install-deps.sh
stage "install"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
stage "configure"

cmake --build "$BUILD_DIR" -j "$JOBS"
stage "build ($JOBS jobs)"

export QT_QPA_PLATFORM=offscreen
# Each test runs in its own process; use the cores for them.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(( JOBS * 2 ))" --timeout 600
stage "tests"
