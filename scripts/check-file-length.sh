#!/usr/bin/env bash
# Fails, naming each file and its length, when a tracked C++ source file outside tests/ is
# over 1,000 lines. A file that long holds more than one job; split it by job, each part
# named for what it holds (xmanager.cpp, xmanagerqueries.cpp, xmanagerorderings.cpp).
# Exit status: 0 when every file is within the bound, 1 when some file is over it.
# scripts/check-file-length-selftest.sh shows that it catches a long file.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=1000

sources() {
  git ls-files -z '*.cpp' '*.h' 2>/dev/null ||
    find . \( -path './build*' -o -path './.*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
}

# Each file's number of lines, a last line without its newline counted too, as
# "lines<TAB>file"; an empty file has none and is not printed.
lengths() {
  sources |
    while IFS= read -r -d '' f; do
      f=${f#./}
      case $f in tests/*) continue ;; esac
      if [ -f "$f" ]; then printf '%s\0' "$f"; fi
    done |
    xargs -0 -r awk 'FNR == 1 && NR > 1 { print n "\t" f } { f = FILENAME; n = FNR } END { if (NR) print n "\t" f }'
}

long=$(lengths | awk -F '\t' -v limit="$limit" '$1 > limit' | LC_ALL=C sort -t "$(printf '\t')" -k2)
if [ -n "$long" ]; then
  while IFS=$'\t' read -r n f; do
    echo "$f: $n lines, over the $limit a source file outside the tests may hold; split it by job"
  done <<<"$long"
  exit 1
fi
