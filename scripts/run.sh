#!/usr/bin/env bash
# Installs what is missing, builds an optimised velmora in build/ and starts it.
# Arguments are passed to the program (a data file or a statement file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build build --target velmora
exec build/app/velmora "$@"
