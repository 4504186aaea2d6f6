#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang (ASan + UBSan) and runs each for a
# short while from the seed files. Skipped, with a line saying so, where clang has no libFuzzer.
#   scripts/fuzz.sh [SECONDS]   (default 20 a target)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null ||
   ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzz targets skipped: clang with libFuzzer is not installed"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEN_FUZZ=ON \
    -DTALVEN_SANITIZE=ON -DTALVEN_GUI=OFF -DTALVEN_BENCH=OFF -DTALVEN_PYTHON=OFF >/dev/null || exit 1
cmake --build build-fuzz -j "$(nproc)" \
    --target fuzz_bez_reader fuzz_data_reader fuzz_airfoil_reader 2>&1 |
    { grep -vE '^\[ *[0-9]+%\]|^-- |^gmake|^make' || true; }
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1

for target in bez data airfoil; do
    corpus="$probe/corpus-$target"
    mkdir -p "$corpus"
    cp fuzz/seeds/"$target"/* "$corpus"/
    echo "fuzz_${target}_reader: ${seconds} s"
    (cd "$probe" && "$OLDPWD/build-fuzz/fuzz_${target}_reader" -max_total_time="$seconds" -seed=1 \
        -print_final_stats=0 "$corpus" 2>"$probe/log-$target") || {
        tail -n 40 "$probe/log-$target"
        exit 1
    }
    grep -E 'DONE' "$probe/log-$target" | tail -n 1 || true
done
