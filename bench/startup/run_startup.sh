#!/bin/sh
# Start-up time of the desktop host: `tavirol --startup-report` (the milliseconds from the
# process start to the initial screen's first frame) run RUNS times (default 10) each with
# a fresh home folder, and again with a course of 50,000 stored terms, against a bare Qt
# Quick window of the same size in the same run. Prints every figure and the medians.
#
#   bench/startup/run_startup.sh [BUILD_DIR]      (default: build)
#
# Build first: cmake --build BUILD_DIR --target tavirol startup_bare_window startup_seed_terms
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
runs=${RUNS:-10}
host=$build/host/tavirol
bare=$build/bench/startup/startup_bare_window
seed=$build/bench/startup/startup_seed_terms
for program in "$host" "$bare" "$seed"; do
    [ -x "$program" ] || { echo "missing $program (build it first)" >&2; exit 2; }
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one program in a home folder of its own (a copy of $2 when given); prints its figure.
run_in_fresh_home() {
    program=$1 template=${2:-}
    home=$work/home.$$.$(date +%s%N)
    if [ -n "$template" ]; then cp -a "$template" "$home"; else mkdir -p "$home"; fi
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    out=$(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$home" XDG_RUNTIME_DIR="$home/runtime" TAVIROL_DEV_BACKEND=off \
        "$program" ${3:-} 2>/dev/null | sed -n 's/^first_frame_ms=//p')
    rm -rf "$home"
    [ -n "$out" ] || { echo "no figure from $program" >&2; exit 1; }
    echo "$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The home folder with 50,000 stored terms, made once and copied for every run.
seeded=$work/seeded
mkdir -p "$seeded/runtime" && chmod 700 "$seeded/runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
    HOME="$seeded" XDG_RUNTIME_DIR="$seeded/runtime" "$seed" 50000 >/dev/null
# One start on the template first, as a returning user has had: the one-time passes over
# stored data are done and not measured.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
    HOME="$seeded" XDG_RUNTIME_DIR="$seeded/runtime" TAVIROL_DEV_BACKEND=off "$host" --startup-report >/dev/null 2>&1

: >"$work/fresh" ; : >"$work/terms" ; : >"$work/bare"
i=0
while [ "$i" -lt "$runs" ]; do
    # Interleaved, so that a change of machine load touches all three alike.
    run_in_fresh_home "$bare" >>"$work/bare"
    run_in_fresh_home "$host" "" --startup-report >>"$work/fresh"
    run_in_fresh_home "$host" "$seeded" --startup-report >>"$work/terms"
    i=$((i + 1))
done

for name in fresh terms bare; do
    case $name in
        fresh) label="host, fresh home" ;;
        terms) label="host, 50,000 stored terms" ;;
        bare) label="bare Qt Quick window" ;;
    esac
    printf '%-28s median %6s ms   runs: %s\n' "$label" "$(median <"$work/$name")" "$(tr '\n' ' ' <"$work/$name")"
done
