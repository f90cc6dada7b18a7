#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted by .clang-format.
# The files are checked in batches, as many at once as the machine has cores; a batch that
# fails is checked again one file at a time to name its unformatted files.
set -euo pipefail
cd "$(dirname "$0")/.."

tracked_files() {
  git ls-files -z '*.cpp' '*.h' 2>/dev/null || find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -print0
}

bad=$(
  tracked_files |
    while IFS= read -r -d '' f; do
      if [ -f "$f" ]; then printf '%s\0' "$f"; fi
    done |
    xargs -0 -r -n 20 -P "$(nproc)" sh -c '
      clang-format --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
      for f; do
        clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"
      done
    ' check-format |
    LC_ALL=C sort
)
if [ -n "$bad" ]; then
  echo "Not formatted (run: clang-format -i FILE):"
  while IFS= read -r f; do printf '  %s\n' "$f"; done <<<"$bad"
  exit 1
fi
