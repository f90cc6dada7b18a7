#!/usr/bin/env bash
# Fails, naming the archive, the object and the symbol, when a built library of ours uses a
# function or object that only a library above it defines: a call declared by hand, which no
# include shows to scripts/check-layers.sh. It reads the archives of the build folder given
# as the first argument (build-plain/ when none is given), so it runs after the build;
# scripts/test.sh runs it there. scripts/symbols.cpp reads the archives with nm, in the order
# of scripts/layertable.h; this script builds it with g++, into build-checks/, when its source
# is newer than the program. scripts/check-symbols-selftest.sh shows that it catches such a use.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-plain}

checker=$here/build-checks/symbols
if [ ! -x "$checker" ] || [ "$here/scripts/symbols.cpp" -nt "$checker" ] ||
  [ "$here/scripts/layertable.h" -nt "$checker" ]; then
  mkdir -p "$here/build-checks"
  "${CXX:-g++}" -std=c++17 -O1 -o "$checker.$$" "$here/scripts/symbols.cpp"
  mv "$checker.$$" "$checker"
fi
exec "$checker" "$build"
