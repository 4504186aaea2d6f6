#!/usr/bin/env bash
# Makes docs/designer.png, the screenshot the README shows: the program under a virtual display
# of 1600 x 1000, a curve fitted over a data file and a flow drawn over it (tools/screenshot.cpp).
# Usage: scripts/screenshot.sh [BUILD_DIR] [WIDTHxHEIGHT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size=${2:-1600x1000}
scripts/deps.sh
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target talven-screenshot -j "$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
# A home of its own: no settings or recovery file of the user's are read or written.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${size}x24" "$build/talven-screenshot" docs/designer.png "$work"
