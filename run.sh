#!/usr/bin/env bash
# Installs what is missing, builds and starts Ostrane with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
cmake --build "$BUILD_DIR" --target Ostrane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found; starting Ostrane under xvfb-run."
  exec xvfb-run -a "$BUILD_DIR/bin/Ostrane" "$@"
fi
exec "$BUILD_DIR/bin/Ostrane" "$@"
