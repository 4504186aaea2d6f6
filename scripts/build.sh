#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
# Progress lines are left out; warnings and errors show.
set -uo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null || exit 1
cmake --build "$dir" -j "$(nproc)" 2>&1 | { grep -vE '^\[ *[0-9]+%\]|^-- |Automatic MOC|^gmake|^make' || true; }
exit "${PIPESTATUS[0]}"
