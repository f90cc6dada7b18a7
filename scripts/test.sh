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
# unoptimised code builds in less than half of g++'s time, and the plain one by g++ (the
# compiler of the shipped program) at -Og; both keep line tables only (-g1), which is all a
# sanitizer's report or a crash's backtrace needs, and link with lld (CMakeLists.txt). A
# compiler cache is used when one is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/check-layers.sh
scripts/check-layers-selftest.sh
scripts/check-file-length.sh
scripts/check-file-length-selftest.sh
# In depend mode a miss costs no extra preprocessing, and paths taken from the top of the
# tree let another clone of it use the same cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DEPEND=1 CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${launcher[@]}" >/dev/null
cmake --build build-test
# The benchmarks are built once, in build-test/; they are no tests.
cmake -S . -B build-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG" "${launcher[@]}" >/dev/null
cmake --build build-plain
# What no include shows: a lower library calling a higher one through its own declaration.
scripts/check-symbols.sh build-plain
scripts/check-symbols-selftest.sh
status=0
for build in build-test build-plain; do
  echo "== every test in $build/"
  (cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=1
done
exit "$status"
