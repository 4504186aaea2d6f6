#!/usr/bin/env bash
# Builds TALVEN twice, normally and with AddressSanitizer + UndefinedBehaviorSanitizer, and runs
# the whole test suite in both builds; between them, runs the file readers' fuzz targets briefly
# where clang with libFuzzer is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

echo "== normal build"
scripts/build.sh build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

echo "== Python module tests (pytest, /usr/bin/python3)"
PYTHONPATH="$PWD/build/python" TALVEN_CLI="$PWD/build/talven-cli" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

echo "== fuzz targets of the file readers (clang, libFuzzer)"
scripts/fuzz.sh 20

echo "== sanitizer build (ASan + UBSan)"
# The module is left out: an instrumented extension cannot load into a plain interpreter.
scripts/build.sh build-asan -DTALVEN_SANITIZE=ON -DTALVEN_BENCH=OFF -DTALVEN_PYTHON=OFF
(cd build-asan && QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan.supp" \
    ctest --output-on-failure -j "$jobs")
