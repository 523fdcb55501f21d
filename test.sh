#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The tests run in a build with AddressSanitizer and UBSan; the benchmarks run in a Release
# build first (VEXO_SKIP_BENCH=1 skips them).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vexo_install_missing
jobs=$(vexo_jobs)

if [ "${VEXO_SKIP_BENCH:-0}" != 1 ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release --target benchmarks -j "$jobs"
    for b in build/release/bench/*/*Bench; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b" --benchmark_min_time=0.05 --benchmark_color=false
    done
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=address,undefined \
      -DVEXO_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"

# Programs that need ThreadSanitizer get a build of their own; they carry the label "tsan".
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXO_SANITIZE=thread \
      -DVEXO_BUILD_BENCH=OFF >/dev/null
tsan_targets=$(ctest --test-dir build/tsan -N -L tsan 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$tsan_targets" ]; then
    cmake --build build/tsan -j "$jobs" --target $tsan_targets
fi

status=0
ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE tsan || status=1
if [ -n "$tsan_targets" ]; then
    ctest --test-dir build/tsan --output-on-failure -L tsan || status=1
fi
exit $status
