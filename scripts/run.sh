#!/usr/bin/env bash
# Installs what is missing, builds the program and its sample content in
# Release (not the tests and benchmarks: scripts/test.sh builds those) and
# starts it.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-} --target zappelbuben content
exec build/app/zappelbuben "$@"
