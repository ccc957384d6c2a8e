#!/usr/bin/env bash
# A bare clone must build and pass its tests with nothing beside it: no build,
# test or fuzz file may name the read-only data folder next to the checkout.
# Benchmarks may (their data is optional and found at configure time).
# Usage: check-bare-clone.sh [folder]   (default: the checkout)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
pattern='\.\./shared|/work/shared|shared/data'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -- . ':!bench' ':!*.md' ':!scripts/check-bare-clone.sh')
else
  files=$(find . -type f ! -path './bench/*' ! -name '*.md' ! -path './build*' ! -path './.git/*' \
          ! -name check-bare-clone.sh -printf '%P\n')
fi
found=$(printf '%s\n' "$files" | grep -v '^$' | xargs -d "\n" grep -HnIE "$pattern" -- 2>/dev/null)
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "check-bare-clone: these lines reach outside the checkout; copy the data into tests/data instead"
  exit 1
fi
echo "check-bare-clone: nothing outside the checkout is named"
