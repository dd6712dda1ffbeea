#!/bin/sh
# The ctest entry bench_smoke: builds every bench program and runs each once, briefly, so
# that none can rot. Figures printed here mean nothing.
#   bench/smoke.sh BUILD_DIR PROGRAM...
set -eu
build=$1
shift
cmake --build "$build" --target benches
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "$@"; do
    program=$(find "$build/bench" -type f -name "$name" -perm -u+x | head -n 1)
    [ -n "$program" ] || { echo "bench_smoke: $name was not built" >&2; exit 1; }
    echo "bench_smoke: $name"
    case $name in
        startup_seed_terms) HOME=$work/seed "$program" 100 ;;
        startup_bare_window) HOME=$work/bare "$program" ;;
        *) HOME=$work/$name "$program" --benchmark_min_time=0.001 --benchmark_repetitions=1 ;;
    esac >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; echo "bench_smoke: $name failed" >&2; exit 1; }
done
echo "bench_smoke: $# programs built and run"
