#!/usr/bin/env bash
# Builds a few small archives under the names of our libraries, in a scratch build folder,
# and fails unless scripts/check-symbols.sh passes them while each library uses only those
# below it, and fails naming the archive, the object and the function once a lower library
# calls, through a declaration of its own, a function that only a higher one defines: a
# layer above, and a library above it in its own folder. Takes a few seconds; scripts/test.sh
# runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-symbols.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# archive FOLDER LIBRARY OBJECT SOURCE: OBJECT.o, compiled from SOURCE, joins the archive
# of LIBRARY in the scratch build folder.
archive() {
  mkdir -p "$scratch/build/$1"
  printf '%s\n' "$4" >"$scratch/$3.cpp"
  "${CXX:-g++}" -c -o "$scratch/$3.cpp.o" "$scratch/$3.cpp"
  ar rcs "$scratch/build/$1/lib$2.a" "$scratch/$3.cpp.o"
}

passed=0
failed=0
# expect NAME STATUS TEXT: the check exits with STATUS, and its output holds TEXT.
expect() {
  local status=0 out
  out=$("$root/scripts/check-symbols.sh" "$scratch/build" 2>&1) || status=$?
  if [ "$status" = "$2" ] && [[ $out == *"$3"* ]]; then
    echo "ok - $1"
    passed=$((passed + 1))
  else
    echo "not ok - $1: exit $status, without \"$3\":"
    sed 's/^/    /' <<<"$out"
    failed=$((failed + 1))
  fi
}

archive model velmora_model xdata 'namespace store { int rows(int n) { return n; } }'
archive foundation velmora_foundation ovmoney 'int cents(int n) { return n * 100; }'
archive foundation velmora_widgets ovlineedit 'int cents(int); int shown(int n) { return cents(n); }'
archive app velmora_app mainwindow \
  'namespace store { int rows(int); } int shown(int); int window(int n) { return store::rows(n) + shown(n); }'
expect "libraries that use only those below them pass" 0 ""

archive model velmora_model handcall 'namespace ui { int window(int); } int ask(int n) { return ui::window(n); }'
archive app velmora_app uiwindow 'namespace ui { int window(int n) { return n; } }'
expect "the model calls a function of the shell's program by its own declaration" 1 \
  "model/libvelmora_model.a[handcall.cpp.o]: uses ui::window(int), which velmora_app defines"

rm -f "$scratch/build/model/libvelmora_model.a"
archive model velmora_model xdata 'namespace store { int rows(int n) { return n; } }'
archive foundation velmora_foundation ovdates 'int shown(int); int today(int n) { return shown(n); }'
expect "the foundation calls a function of the widgets beside it" 1 \
  "foundation/libvelmora_foundation.a[ovdates.cpp.o]: uses shown(int), which velmora_widgets defines"

echo "check-symbols selftest: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
