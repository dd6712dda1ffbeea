#!/usr/bin/env bash
# Runs the FSRS-6 `next` benchmark of bench_learning and the same calls on the reference
# implementation (ts-fsrs under Node) in one go, and prints both figures and their ratio.
#   bench/learning/compare_fsrs.sh [path/to/bench_learning]
# Needs node and npm; installs the reference package into tests/learning/fsrs_reference
# when it is missing there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bench="${1:-$root/build/bench/learning/bench_learning}"
ref="$root/tests/learning/fsrs_reference"

if [ ! -x "$bench" ]; then
  echo "bench_learning not found at $bench (build the bench_learning target first)" >&2
  exit 1
fi
if [ ! -d "$ref/node_modules/ts-fsrs" ]; then
  (cd "$ref" && npm install --no-audit --no-fund >/dev/null)
fi

cpp_json="$("$bench" --benchmark_filter='^BM_FsrsNext$' --benchmark_format=json 2>/dev/null)"
cpp_ns="$(printf '%s' "$cpp_json" | python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.2f" % (b["cpu_time"] if b["time_unit"]=="ns" else b["cpu_time"]*1000))')"
node_line="$(cd "$ref" && node time_next.js)"
node_ns="$(printf '%s' "$node_line" | sed -E 's/.*: ([0-9.]+) ns\/call.*/\1/')"

echo "C++ FsrsMemory::next : ${cpp_ns} ns/call"
echo "ts-fsrs next_state   : ${node_ns} ns/call"
python3 -c "print('ratio (ts-fsrs / C++): %.1fx' % (float('$node_ns') / float('$cpp_ns')))"
