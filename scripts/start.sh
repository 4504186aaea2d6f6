#!/usr/bin/env bash
# Builds TALVEN and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build -DTALVEN_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: run it as 'xvfb-run -a scripts/start.sh', or from a desktop session." >&2
    exit 1
fi
exec build/talven "$@"
