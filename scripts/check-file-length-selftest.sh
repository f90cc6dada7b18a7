#!/usr/bin/env bash
# Plants long files in a small scratch tree of its own, one case at a time, and fails unless
# scripts/check-file-length.sh then fails naming each planted file with its length, and
# passes on files within the bound, on long tests and on the tree without them. The tree is
# a git checkout, as the check reads the tracked files. scripts/test.sh runs it after the
# check itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-file-length.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree

# lines FILE N: FILE holds N lines, the last one ended by its newline.
lines() {
  mkdir -p "$(dirname "$tree/$1")"
  awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) print "// line " i }' >"$tree/$1"
}

# What every case starts from: files at and below the bound, and a test far past it.
fresh() {
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$root/scripts/check-file-length.sh" "$tree/scripts/"
  lines model/short.cpp 10
  lines model/atbound.h 1000
  lines tests/model/tst_long.cpp 1500
  : >"$tree/model/empty.h"
}

# track: the scratch tree's files become tracked, as a commit would make them.
track() {
  git -C "$tree" init -q
  git -C "$tree" add -A
}

passed=0
failed=0
# expect NAME TEXT...: the check fails, and each TEXT is one line of its output.
expect() {
  local name=$1 out line
  shift
  track
  if out=$("$tree/scripts/check-file-length.sh" 2>&1); then
    echo "not ok - $name: the check passed"
    failed=$((failed + 1))
    return
  fi
  for line in "$@"; do
    if [[ $'\n'$out$'\n' != *$'\n'"$line"$'\n'* ]]; then
      echo "not ok - $name: the check failed without the line \"$line\":"
      sed 's/^/    /' <<<"$out"
      failed=$((failed + 1))
      return
    fi
  done
  echo "ok - $name"
  passed=$((passed + 1))
}

# said FILE N: the line the check writes for FILE of N lines.
said() {
  echo "$1: $2 lines, over the 1000 a source file outside the tests may hold; split it by job"
}

fresh
track
if out=$("$tree/scripts/check-file-length.sh" 2>&1); then
  echo "ok - files at and below the bound, and a long test, pass"
  passed=$((passed + 1))
else
  echo "not ok - files at and below the bound, or a long test, fail:"
  sed 's/^/    /' <<<"$out"
  failed=$((failed + 1))
fi

fresh
lines import/csvreader.cpp 1001
expect "a source one line over the bound" "$(said import/csvreader.cpp 1001)"
fresh
lines model/atbound.h 1000
printf '%s' '// no newline' >>"$tree/model/atbound.h"
expect "a last line without its newline counts" "$(said model/atbound.h 1001)"
fresh
lines bench/bench_long.cpp 1200
lines fuzz/fuzz_long.h 2000
expect "a benchmark and a fuzzer, both named" "$(said bench/bench_long.cpp 1200)" "$(said fuzz/fuzz_long.h 2000)"

echo "check-file-length selftest: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
