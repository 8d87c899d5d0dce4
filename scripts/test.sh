#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test offscreen.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-}
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
