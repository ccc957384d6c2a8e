#!/usr/bin/env bash
# Fails when C++ lines changed since the base commit are not formatted with
# the committed .clang-format. Only changed lines are looked at, so files
# that predate the format stay as they are until someone edits them.
# Usage: scripts/check-format.sh [BASE]   (default: the merge base with main,
# or the previous commit on main itself)
set -euo pipefail
cd "$(dirname "$0")/.."

command -v git-clang-format >/dev/null \
  || { echo "check-format: git-clang-format is missing (apt-get install clang-format)"; exit 1; }

base=${1:-}
if [ -z "$base" ]; then
  if [ "$(git rev-parse --abbrev-ref HEAD)" != main ] && git rev-parse -q --verify main >/dev/null; then
    base=$(git merge-base HEAD main)
  else
    base=HEAD~1
  fi
fi

if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: no base commit to compare with (shallow clone?); nothing checked"
  exit 0
fi

# git clang-format prints a diff of what it would change, or a line saying
# there is nothing to do.
out=$(git clang-format --diff --extensions h,hpp,cpp,cc "$base" -- src tests bench fuzz 2>&1 || true)
if [ -z "$out" ] || grep -q -e "^no modified files to format" -e "^clang-format did not modify any files" <<<"$out"; then
  echo "check-format: changed lines since $(git rev-parse --short "$base") are formatted"
  exit 0
fi
echo "$out"
echo "check-format: run 'git clang-format $base' to format the lines above"
exit 1
