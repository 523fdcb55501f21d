#!/usr/bin/env bash
# Builds the suite in Release and starts one of its programs:
#   ./run.sh [studio|forge|view|sampler] [file]
set -euo pipefail
# A file named relative to where the script was started keeps pointing there after the cd.
caller=$PWD
cd "$(dirname "$0")"
source scripts/setup.sh

case "${1:-studio}" in
    studio) program=VexoStudio ;;
    forge) program=VexoForge ;;
    view) program=VexoView ;;
    sampler) program=VexoSampler ;;
    *) echo "usage: ./run.sh [studio|forge|view|sampler] [file]" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
if [ $# -gt 0 ] && [ -n "$1" ] && [ "${1#/}" = "$1" ]; then
    file=$1
    shift
    set -- "$caller/$file" "$@"
fi

vexo_install_missing
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF >/dev/null
# The target list is read whole before it is searched: a pipe into "grep -q" would end ninja
# with SIGPIPE once grep has its match, and pipefail would take that for a missing target.
targets=$(ninja -C build/release -t targets all 2>/dev/null) || targets=""
if ! grep -q "^$program:" <<<"$targets"; then
    echo "$program is not part of this build yet." >&2
    exit 1
fi
cmake --build build/release --target "$program" -j "$(vexo_jobs)"
exe=$(find build/release -type f -name "$program" -perm -u+x -print -quit)
exec "$exe" "$@"
