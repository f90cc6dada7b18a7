#!/usr/bin/env bash
# Fails, naming each file and its length, when a tracked C++ source file outside tests/ is
# over 1,000 lines. A file that long holds more than one job; split it by job, each part
# named for what it holds (xmanager.cpp, xmanagerqueries.cpp, xmanagerorderings.cpp).
# Fails too, naming the file, the line of the opening brace, the function and its length,
# when a function body in such a file is over 120 lines, counted from the line of its
# opening brace to the line of its closing brace, both included. A lambda or a local class
# inside a function counts for that function; namespaces, class bodies, enums and brace
# initialisers are not functions, while the inline members of a class are. A function that
# long does several things one after another: split it into helpers named for each step.
# scripts/functionlength.cpp reads the bodies; it is built here, into build-checks/, when
# its source is newer than the program.
# Exit status: 0 when every file and function is within its bound, 1 when some is over it.
# scripts/check-file-length-selftest.sh shows that it catches a long file and function.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=1000
functionLimit=120

sources() {
  git ls-files -z '*.cpp' '*.h' 2>/dev/null ||
    find . \( -path './build*' -o -path './.*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
}

# The checked files: the tracked sources outside tests/, each ended by a NUL.
checked() {
  sources |
    while IFS= read -r -d '' f; do
      f=${f#./}
      case $f in tests/*) continue ;; esac
      if [ -f "$f" ]; then printf '%s\0' "$f"; fi
    done
}

# Each file's number of lines, a last line without its newline counted too, as
# "lines<TAB>file"; an empty file has none and is not printed.
lengths() {
  checked |
    xargs -0 -r awk 'FNR == 1 && NR > 1 { print n "\t" f } { f = FILENAME; n = FNR } END { if (NR) print n "\t" f }'
}

scanner=build-checks/functionlength
if [ ! -x "$scanner" ] || [ scripts/functionlength.cpp -nt "$scanner" ]; then
  mkdir -p build-checks
  "${CXX:-g++}" -std=c++17 -O1 -o "$scanner.$$" scripts/functionlength.cpp
  mv "$scanner.$$" "$scanner"
fi

status=0
long=$(lengths | awk -F '\t' -v limit="$limit" '$1 > limit' | LC_ALL=C sort -t "$(printf '\t')" -k2)
if [ -n "$long" ]; then
  while IFS=$'\t' read -r n f; do
    echo "$f: $n lines, over the $limit a source file outside the tests may hold; split it by job"
  done <<<"$long"
  status=1
fi
longFunctions=$(checked | LC_ALL=C sort -z | xargs -0 -r "$scanner" "$functionLimit")
if [ -n "$longFunctions" ]; then
  while IFS=$'\t' read -r f line name n; do
    echo "$f:$line: $name is $n lines, over the $functionLimit a function may hold; split it by meaning"
  done <<<"$longFunctions"
  status=1
fi
exit "$status"
