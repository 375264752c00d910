#!/usr/bin/env bash
# Builds everything and runs every test. Usage: bash scripts/test.sh [extra cmake -D options]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j2
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
