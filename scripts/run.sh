#!/usr/bin/env bash
# Builds the program and starts it on the embedded database. The database file (a site value,
# build/deficit.sqlite by default) is created with demo data on first start, and the login of the
# person running it is registered as an administrator.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j2 --target deficit deficit-sql
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: start it under a virtual one, e.g. 'xvfb-run -a build/deficit' (package xvfb)." >&2
    exit 1
fi
exec build/deficit
