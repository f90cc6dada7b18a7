#!/usr/bin/env bash
# Plants comments in a small scratch tree of its own, one case at a time, and fails unless
# scripts/check-thrown-comments.sh then fails naming the planted file and line where a
# comment names a type no code throws, and passes where the code throws it, where the
# words only throw something away, and on the tree without them. scripts/test.sh runs it
# after the check itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-thrown-comments.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree

# What every case starts from: a reader that throws an OvRefusal and says so.
fresh() {
  rm -rf "$tree"
  mkdir -p "$tree/import"
  printf '%s\n' '// Reads a statement; a malformed one throws an OvRefusal with its message.' \
    'void readStatement();' >"$tree/import/reader.h"
  printf '%s\n' '#include "import/reader.h"' 'void readStatement()' '{' \
    '    throw ovRefused(QStringLiteral("Malformed."));' '}' >"$tree/import/reader.cpp"
}

passed=0
failed=0
# expect NAME WHERE: the check fails naming WHERE ("file:line"), or passes when WHERE is empty.
expect() {
  local status=0 out
  out=$("$root/scripts/check-thrown-comments.sh" "$tree" 2>&1) || status=$?
  if [ -z "$2" ] && [ "$status" = 0 ]; then
    echo "ok - $1"
    passed=$((passed + 1))
  elif [ -n "$2" ] && [ "$status" = 1 ] && [[ $'\n'$out == *$'\n'"$2: "* ]]; then
    echo "ok - $1"
    passed=$((passed + 1))
  else
    echo "not ok - $1 (status $status, expected ${2:-a pass}):"
    sed 's/^/    /' <<<"$out"
    failed=$((failed + 1))
  fi
}

fresh
expect "the untouched tree passes" ""

fresh
printf '%s\n' '// Throws a QString for an item of no known kind.' 'void make();' >"$tree/import/maker.h"
expect "a comment names QString, which no code throws" import/maker.h:1

fresh
printf '%s\n' '// Reads the file. What it refuses is thrown as its' '// QString, as is a bad amount.' \
  'void readMore();' >"$tree/import/more.h"
expect "the name on the next line of the comment" import/more.h:2

fresh
printf '%s\n' '// Refusals (QStrings) are thrown by the readers.' 'void readAgain();' >"$tree/import/again.h"
printf '%s\n' 'void readAgain() { return; }' >"$tree/import/again.cpp"
expect "a name before the word of throwing counts not" ""

fresh
printf '%s\n' '// A bad length throws std::length_error and an OvRefusals list.' 'void grow();' >"$tree/import/grow.h"
expect "std:: names and a plural of a thrown type pass" ""

fresh
printf '%s\n' '// Throws a QString for an item of no known kind.' 'void make();' >"$tree/import/maker.h"
printf '%s\n' 'void make()' '{' '    throw QString("No kind.");' '}' >"$tree/import/maker.cpp"
expect "a comment names QString, which the code throws" ""

fresh
printf '%s\n' '// Reading the rows anew would throw away the QString of an open cell.' 'void reread();' \
  >"$tree/import/rows.h"
expect "throwing away is no throwing" ""

fresh
printf '%s\n' '// Throws a QString.' 'void make();' >"$tree/import/maker.h"
printf '%s\n' 'void make()' '{' '    // throw QString("No kind.");' '    const char* t = "throw QString(x)";' '}' \
  >"$tree/import/maker.cpp"
expect "a throw in a comment or a string throws nothing" import/maker.h:1

echo "check-thrown-comments selftest: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
