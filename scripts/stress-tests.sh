#!/usr/bin/env bash
# stress-tests.sh [--plain] [-R REGEX] [N]: runs the whole suite, or the tests whose names
# match REGEX, N times (5 unless given) in the sanitizer build build-test/, or with --plain in
# the RelWithDebInfo build build-plain/, with twice as many tests at once as the machine has
# cores, so that a test that fails only now and then shows itself. Prints how many runs
# passed and, for each test that failed in any run, the runs it failed in and the output of
# its first failure. Fails when any run failed. Not part of scripts/test.sh: it loads the
# machine for a long while.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

usage() {
  echo "usage: $0 [--plain] [-R regex] [number of runs]" >&2
  exit 2
}
build=build-test
configure=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON)
select=()
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --plain)
      build=build-plain
      configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF)
      shift ;;
    -R)
      [ $# -ge 2 ] || usage
      select=(-R "$2")
      shift 2 ;;
    *)
      [ $# -eq 1 ] || usage
      runs=$1
      shift ;;
  esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  usage
fi
jobs=$((2 * $(nproc)))

if [ ! -f "$build/CMakeCache.txt" ]; then
  scripts/setup.sh || exit 1
  cmake -S . -B "$build" -G Ninja "${configure[@]}" >/dev/null || exit 1
fi
cmake --build "$build" || exit 1

logs=$build/stress
rm -rf "$logs"
mkdir -p "$logs"

# The section of one test in a run's LastTest.log: from its result header to its end line.
output_of() { # <log> <test>
  awk -v name="$2" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " && $NF == name { keep = 1 }
    keep { print }
    keep && index($0, "\"" name "\" end time:") == 1 { exit }
  ' "$1"
}

passed=0
declare -A failedRuns firstRun
order=()
started=$(date +%s)
for ((run = 1; run <= runs; ++run)); do
  begun=$(date +%s)
  # ctest leaves the list of failures of an earlier run in place when none fail.
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  (cd "$build" && ctest -j "$jobs" --output-on-failure "${select[@]}") >"$logs/run-$run.out" 2>&1
  status=$?
  cp "$build/Testing/Temporary/LastTest.log" "$logs/run-$run.log" 2>/dev/null
  failed=()
  if [ "$status" -ne 0 ]; then
    if [ -s "$build/Testing/Temporary/LastTestsFailed.log" ]; then
      mapfile -t failed < <(cut -d: -f2- "$build/Testing/Temporary/LastTestsFailed.log")
    else
      failed=("(ctest itself, see $logs/run-$run.out)")
    fi
  fi
  if [ ${#failed[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "run $run of $runs: passed in $(($(date +%s) - begun)) s"
  else
    echo "run $run of $runs: ${#failed[@]} failed in $(($(date +%s) - begun)) s: ${failed[*]}"
  fi
  for name in "${failed[@]}"; do
    if [ -z "${firstRun[$name]:-}" ]; then
      firstRun[$name]=$run
      order+=("$name")
    fi
    failedRuns[$name]="${failedRuns[$name]:-} $run"
  done
done

echo
echo "$passed of $runs runs passed in $build/, with $jobs tests at once, in $(($(date +%s) - started)) s"
for name in "${order[@]}"; do
  echo
  echo "=== $name failed in run(s)${failedRuns[$name]}; its first failure, in run ${firstRun[$name]}:"
  section=$(output_of "$logs/run-${firstRun[$name]}.log" "$name")
  if [ -n "$section" ]; then
    echo "$section"
  else
    cat "$logs/run-${firstRun[$name]}.out"
  fi
done
echo
echo "The logs of every run are in $logs/."
[ "$passed" -eq "$runs" ]
