#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The tests run in a build with AddressSanitizer and UBSan; the benchmarks run in a Release
# build first (VEXO_SKIP_BENCH=1 skips them).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
# The AVI tests and benchmark make their videos with the ffmpeg tool.
vexo_packages+=(ffmpeg)
vexo_install_missing
jobs=$(vexo_jobs)
stage_start=$SECONDS
# Prints how long the stage that just ended took.
stage_done() { echo "== stage \"$1\" took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

if [ "${VEXO_SKIP_BENCH:-0}" != 1 ]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release --target benchmarks -j "$jobs"
    for b in build/release/bench/*/*Bench; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        extra=()
        # The chip writers' and the windows' ratios are compared on medians of three longer runs:
        # single short runs of a file-writing or window benchmark move by a third from one run to
        # the next with the machine's load.
        case "$(basename "$b")" in
            ChipBench | DesignerBench | GridEditorBench | ForgeWindowBench | PlayerWindowBench)
                extra=(--benchmark_min_time=0.3 --benchmark_repetitions=3
                       --benchmark_report_aggregates_only=true) ;;
        esac
        "$b" --benchmark_min_time=0.05 --benchmark_color=false "${extra[@]}"
    done
fi
stage_done "benchmarks"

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
stage_done "sanitizer builds"

status=0
# ---- Reader fuzzing: a clang build of every reader of outside input with libFuzzer,
# AddressSanitizer and UBSan, each target run for a fixed number of inputs over its hand-built
# seed files; a crash, a broken reader contract, an input taking over 10 s or a process over
# 2 GiB fails the run (VEXO_SKIP_FUZZ=1 skips it). Targets are named <area>_<target>_fuzz and
# take their seeds from tests/fixtures/<area>/<target>-seeds.
if [ "${VEXO_SKIP_FUZZ:-0}" != 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXO_FUZZ=ON \
          -DVEXO_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
          -DVEXO_BUILD_BENCH=OFF >/dev/null
    # area, target and number of inputs of each reader: about 15 s each on a CI core
    fuzz_entries=(view:movie:50000 view:suite:800 view:avi:20000 view:tol:8000 vector:movie:1000 vector:picture:800
                  grid:tol:1000 grid:wiring:20000 grid:palette:15000 forge:program:1000
                  forge:journal:4000 forge:chip:150 forge:wiring:50000 forge:history:400)
    fuzz_targets=()
    for entry in "${fuzz_entries[@]}"; do
        IFS=: read -r area target runs <<<"$entry"
        fuzz_targets+=("${area}_${target}_fuzz")
    done
    cmake --build build/fuzz --target "${fuzz_targets[@]}" -j "$jobs"
    # Files the readers extract go to a private cache folder.
    mkdir -p build/fuzz/cache
    for entry in "${fuzz_entries[@]}"; do
        IFS=: read -r area target runs <<<"$entry"
        name="${area}_${target}_fuzz"
        rm -rf "build/fuzz/$name-corpus" && mkdir -p "build/fuzz/$name-corpus"
        cp tests/fixtures/$area/$target-seeds/* "build/fuzz/$name-corpus/"
        echo "== $name"
        if XDG_CACHE_HOME="$PWD/build/fuzz/cache" UBSAN_OPTIONS=print_stacktrace=1 \
            "build/fuzz/tests/$area/$name" -runs="$runs" -seed=1 -max_len=4096 -rss_limit_mb=2048 \
            -timeout=10 "build/fuzz/$name-corpus" >"build/fuzz/$name.log" 2>&1; then
            tail -n 1 "build/fuzz/$name.log"
        else
            tail -n 60 "build/fuzz/$name.log"
            status=1
        fi
    done
fi
stage_done "fuzzing"
# The ThreadSanitizer programs first, then every other test; ctest's summary of the whole
# suite closes the output. Every program's layout tests run there a second time under each font
# set-up of tests/fonts (label "fonts"), as users with another Chinese font see the windows.
if [ -n "$tsan_targets" ]; then
    ctest --test-dir build/tsan --output-on-failure -L tsan || status=1
fi
stage_done "thread sanitizer tests"
ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE tsan || status=1
exit $status
