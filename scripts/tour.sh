#!/usr/bin/env bash
# The tour, for a reviewer to look at what a user sees:
#  1. the tour test program drives the real main window offscreen and saves a
#     picture per step under <build>/screens/tour;
#  2. the real program starts under Xvfb with a scratch settings folder and a
#     sample project from the command line, and a screenshot of the whole
#     screen is saved there as "xvfb-screen.png".
# Needs xvfb, x11-utils and imagemagick (scripts/install-deps.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
sample="${1:-$root/tests/data/e2e/sign.rane}"
out="$build/screens/tour"
mkdir -p "$out"

cmake --build "$build" -j3 --target test_tour Ostrane

echo "tour: offscreen steps"
QT_QPA_PLATFORM=offscreen OSTRANE_BUILD_DIR="$build" XDG_RUNTIME_DIR="$build/test-runtime" \
  "$build/tests/tour/test_tour" --gtest_color=no

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/prefs" "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# A settings folder used before, so the screen shows the window rather
# than the first-run notes over it.
echo "{}" >"$scratch/prefs/prefs.ini"

echo "tour: the program under Xvfb"
# Runs inside the virtual display: start the program, wait for its window,
# let it settle, take the screen, then end the program we started.
cat >"$scratch/screen.sh" <<'INNER'
set -u
"$OSTRANE_PROGRAM" --prefsdir "$SCRATCH/prefs" "$SAMPLE" >"$SCRATCH/program.log" 2>&1 &
program=$!
shown=0
for _ in $(seq 1 120); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Ostrane'; then
    shown=1
    break
  fi
  if ! kill -0 "$program" 2>/dev/null; then
    break
  fi
  sleep 0.5
done
sleep 3
import -window root "$SCREEN"
status=0
if [ "$shown" -ne 1 ]; then
  echo "tour: the program showed no window; its log:" >&2
  cat "$SCRATCH/program.log" >&2
  status=1
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
exit "$status"
INNER
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/runtime" \
  OSTRANE_PROGRAM="$build/bin/Ostrane" SCRATCH="$scratch" SAMPLE="$sample" \
  SCREEN="$out/xvfb-screen.png" \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$scratch/screen.sh"

echo "tour: pictures in $out"
ls "$out"
