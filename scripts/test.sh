#!/usr/bin/env bash
# Installs what is missing, runs the checks, and builds and runs every test twice: with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-test/, and in a plain
# RelWithDebInfo build in build-plain/, where a fault that the sanitizers' allocator hides
# (memory used after it was freed, inside Qt) crashes. Both suites run; it fails when either
# does. After the plain build, the built libraries' symbols are checked against the layer
# order (scripts/check-symbols.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
scripts/check-layers.sh
scripts/check-layers-selftest.sh
scripts/check-file-length.sh
scripts/check-file-length-selftest.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build-test
# The benchmarks are built once, in build-test/; they are no tests.
cmake -S . -B build-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_BENCH=OFF >/dev/null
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
