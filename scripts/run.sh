#!/usr/bin/env bash
# Installs what is missing, builds in Release (with the sample content) and starts the program.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel
exec build/app/zappelbuben "$@"
