#!/usr/bin/env bash
# Builds the Debian package for a school's workstations from the build
# folder (the program and its sample content in Release, not the tests and
# benchmarks) and prints its path: build/package/zappelbuben_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel ${CMAKE_BUILD_PARALLEL_LEVEL:-} --target zappelbuben content packaging_docs
rm -f build/package/zappelbuben_*.deb
(cd build && cpack -G DEB >/dev/null)
ls "$PWD"/build/package/zappelbuben_*.deb
