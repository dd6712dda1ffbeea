#!/bin/sh
# Start-up time of the desktop host: `tavirol --startup-report` (the milliseconds from the
# process start to the initial screen's first frame) run RUNS times (default 10) each with
# a fresh home folder, and again with a course of 50,000 stored terms, against a bare Qt
# Quick window of the same size in the same run. A third case starts a signed-in user whose
# course holds 50,000 terms: its figure is the time until home shows the deck's practice
# card. Prints every figure and the medians, and the peak memory of the fresh home and of
# the signed-in 50,000-term home next to the size of that home's database file.
#
#   bench/startup/run_startup.sh [BUILD_DIR]      (default: build)
#
# Build first: cmake --build BUILD_DIR --target tavirol startup_bare_window startup_seed_terms
# Needs /usr/bin/time (GNU time) for the peak memory.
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
# With $4, the peak memory of the run (KiB) is added to that file.
run_in_fresh_home() {
    program=$1 template=${2:-} peaks=${4:-/dev/null}
    home=$work/home.$$.$(date +%s%N)
    if [ -n "$template" ]; then cp -a "$template" "$home"; else mkdir -p "$home"; fi
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    out=$(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        HOME="$home" XDG_RUNTIME_DIR="$home/runtime" TAVIROL_DEV_BACKEND=off \
        /usr/bin/time -f '%M' -o "$work/peak" "$program" ${3:-} 2>/dev/null | sed -n 's/^first_frame_ms=//p')
    tail -n 1 "$work/peak" >>"$peaks"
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

# The signed-in user's home with a course of 50,000 terms, started once to its practice card
# the same way (its deck loaded once, the start-up passes done).
signed=$work/signed
mkdir -p "$signed/runtime" && chmod 700 "$signed/runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
    HOME="$signed" XDG_RUNTIME_DIR="$signed/runtime" "$seed" 50000 --signed-in >/dev/null
card="--startup-report --startup-report-item practiceCardStack"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
    HOME="$signed" XDG_RUNTIME_DIR="$signed/runtime" TAVIROL_DEV_BACKEND=off "$host" $card >/dev/null 2>&1 ||
    { echo "the signed-in home showed no practice card" >&2; exit 1; }
database_kib=$(du -sk "$signed"/.local/share/Tavirol/tavirol/documents/isar | cut -f1)

: >"$work/fresh" ; : >"$work/terms" ; : >"$work/bare" ; : >"$work/card"
: >"$work/fresh_peak" ; : >"$work/card_peak" ; : >"$work/bare_peak"
i=0
while [ "$i" -lt "$runs" ]; do
    # Interleaved, so that a change of machine load touches all three alike.
    run_in_fresh_home "$bare" "" "" "$work/bare_peak" >>"$work/bare"
    run_in_fresh_home "$host" "" --startup-report "$work/fresh_peak" >>"$work/fresh"
    run_in_fresh_home "$host" "$seeded" --startup-report >>"$work/terms"
    run_in_fresh_home "$host" "$signed" "$card" "$work/card_peak" >>"$work/card"
    i=$((i + 1))
done

for name in fresh terms card bare; do
    case $name in
        fresh) label="host, fresh home" ;;
        terms) label="host, 50,000 stored terms" ;;
        card) label="signed in, 50,000 terms, to the practice card" ;;
        bare) label="bare Qt Quick window" ;;
    esac
    printf '%-46s median %6s ms   runs: %s\n' "$label" "$(median <"$work/$name")" "$(tr '\n' ' ' <"$work/$name")"
done
fresh_peak=$(median <"$work/fresh_peak")
card_peak=$(median <"$work/card_peak")
printf 'peak memory (median): fresh home %s KiB, signed-in 50,000-term home %s KiB, bare window %s KiB\n' \
    "$fresh_peak" "$card_peak" "$(median <"$work/bare_peak")"
printf 'the 50,000-term home over the fresh home: %s KiB; its database files: %s KiB\n' \
    "$(awk -v a="$card_peak" -v b="$fresh_peak" 'BEGIN { print a - b }')" "$database_kib"
