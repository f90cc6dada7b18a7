#!/usr/bin/env bash
# Installs what is missing, runs the checks, and builds and runs every test twice: with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-test/, and in a plain optimised
# build in build-plain/, where a fault that the sanitizers' allocator hides (memory used
# after it was freed, inside Qt) crashes. Both suites run; it fails when either does. After
# the plain build, the built libraries' symbols are checked against the layer order
# (scripts/check-symbols.sh).
#
# Nearly all of its time is compiling and linking the two builds' test programs, so each
# build is set for that: the sanitizer build is compiled by clang, whose instrumented
# unoptimised code builds in less than half of g++'s time, with Qt's headers precompiled
# (CMakeLists.txt), and the plain one by g++ (the compiler of the shipped program) at -Og,
# every source on its own; both keep line tables only (-g1), which is all a sanitizer's
# report or a crash's backtrace needs, and link with lld (CMakeLists.txt). A compiler cache
# is used when one is installed. The checks, each a few seconds on one core, run side by
# side with the configuring of both builds, and the builds start once all of them passed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# In depend mode a miss costs no extra preprocessing, and paths taken from the top of the
# tree let another clone of it use the same cache. A precompiled header is cached only
# when the cache is told that the header's macros and time stamps may be left unhashed.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DEPEND=1 CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# side_by_side STEP...: each STEP, one of the functions below, starts at once in the
# background, its output kept; all_passed waits for them all, prints each one's output in
# the order they were started, and fails when any failed.
started=()
logs=()
side_by_side() {
  local step log
  for step in "$@"; do
    log=$(mktemp "${TMPDIR:-/tmp}/velmora-test.XXXXXX")
    "$step" >"$log" 2>&1 &
    started+=($!)
    logs+=("$log")
  done
}
all_passed() {
  local failed=0 k
  for k in "${!started[@]}"; do
    wait "${started[$k]}" || failed=1
    cat "${logs[$k]}"
    rm -f "${logs[$k]}"
  done
  started=()
  logs=()
  return "$failed"
}

format() { scripts/check-format.sh; }
# Each self-test runs after its check, which builds the program the two share.
layers() { scripts/check-layers.sh && scripts/check-layers-selftest.sh; }
lengths() { scripts/check-file-length.sh && scripts/check-file-length-selftest.sh; }
thrown() { scripts/check-thrown-comments.sh && scripts/check-thrown-comments-selftest.sh; }
# Plants its cases in archives of its own; the check of the real ones follows the plain build.
symbols() { scripts/check-symbols-selftest.sh; }
configure_test() {
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${launcher[@]}" >/dev/null
}
# The benchmarks are built once, in build-test/; they are no tests.
configure_plain() {
  cmake -S . -B build-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" "${launcher[@]}" >/dev/null
}
side_by_side format layers lengths thrown symbols configure_test configure_plain
all_passed

cmake --build build-test
cmake --build build-plain
# What no include shows: a lower library calling a higher one through its own declaration.
scripts/check-symbols.sh build-plain

status=0
for build in build-test build-plain; do
  echo "== every test in $build/"
  (cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=1
done
exit "$status"
