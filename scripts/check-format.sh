#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not formatted by .clang-format.
# The files are checked in batches, as many at once as the machine has cores; a batch that
# fails is checked again one file at a time to name its unformatted files.
#
# The house style is clang-format 14's: another version formats some lines differently. The
# check runs clang-format-14 when it is on the PATH, else clang-format when that is version
# 14. Exit status: 0 when every file is formatted, 1 when some are not (they are named), 2
# when no clang-format 14 is found (what was found and how to install it are printed, and no
# file is checked).
set -euo pipefail
cd "$(dirname "$0")/.."

wanted=14

# Sets formatter to the clang-format 14 on the PATH, or says what is missing and exits 2.
find_formatter() {
  if command -v "clang-format-$wanted" >/dev/null 2>&1; then
    formatter=clang-format-$wanted
    return
  fi
  local found=
  if command -v clang-format >/dev/null 2>&1; then
    found=$(clang-format --version 2>/dev/null | sed -nE 's/.*version ([0-9]+)\..*/\1/p' | head -n1)
    if [ "$found" = "$wanted" ]; then
      formatter=clang-format
      return
    fi
  fi
  {
    if command -v clang-format >/dev/null 2>&1; then
      echo "scripts/check-format.sh: clang-format $wanted is needed, but clang-format on the PATH" \
        "($(command -v clang-format)) is version ${found:-unknown}, which formats differently."
    else
      echo "scripts/check-format.sh: clang-format $wanted is needed, but neither clang-format-$wanted" \
        "nor clang-format is on the PATH."
    fi
    echo "Install it on Debian 12 with: sudo apt-get install clang-format-$wanted"
    echo "(scripts/setup.sh installs it too); no file was checked."
  } >&2
  exit 2
}

tracked_files() {
  git ls-files -z '*.cpp' '*.h' 2>/dev/null || find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -print0
}

find_formatter
export formatter
bad=$(
  tracked_files |
    while IFS= read -r -d '' f; do
      if [ -f "$f" ]; then printf '%s\0' "$f"; fi
    done |
    xargs -0 -r -n 20 -P "$(nproc)" sh -c '
      "$formatter" --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
      for f; do
        "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"
      done
    ' check-format |
    LC_ALL=C sort
)
if [ -n "$bad" ]; then
  echo "Not formatted (run: $formatter -i FILE):"
  while IFS= read -r f; do printf '  %s\n' "$f"; done <<<"$bad"
  exit 1
fi
