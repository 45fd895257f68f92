#!/usr/bin/env bash
# Runs every benchmark of the build (build/ or $BUILD_DIR), each under a private Xvfb server (those
# that need a window draw there), each with a time limit, and ends with a summary: every line
# that prints a figure beside its reference or goal, by benchmark, and how long each took. The
# whole run takes some ten minutes on a busy machine. Logs stay in $BENCH_LOGS (default a fresh
# temporary folder), one file per run.
#   bench/run_all.sh [NAME..]   only the benchmarks whose names are given
set -u
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
logs=${BENCH_LOGS:-$(mktemp -d /tmp/topolumina-bench.XXXXXX)}
mkdir -p "$logs"

# The runs: name, time limit in seconds, the program and its arguments. The large scenes get
# their own runs besides the defaults.
runs=()
for b in "$BUILD_DIR"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  case "$name" in
    bench_open_program) runs+=("$name|900|$b") ;;
    bench_nodes) runs+=("$name|300|$b" "bench_nodes --large|300|$b --large") ;;
    *) runs+=("$name|300|$b") ;;
  esac
done

wanted() {
  [ $# -le 1 ] && return 0
  local name=$1
  shift
  for w in "$@"; do [ "$w" = "${name%% *}" ] && return 0; done
  return 1
}

summary=()
start=$(date +%s)
for run in "${runs[@]}"; do
  IFS='|' read -r name limit command <<<"$run"
  wanted "$name" "$@" || continue
  log="$logs/$(echo "$name" | tr ' -' '__').log"
  echo "== $name"
  t0=$(date +%s)
  # shellcheck disable=SC2086
  timeout --kill-after=10 "$limit" tests/with_xvfb.sh $command 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  t1=$(date +%s)
  note=""
  [ "$rc" -eq 124 ] && note=" (stopped at its limit of ${limit} s)"
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && note=" (exit status $rc)"
  summary+=("== $name: $((t1 - t0)) s$note")
  # The figures printed beside a reference or a goal.
  while IFS= read -r line; do
    summary+=("   $line")
  done < <(grep -a -E -i 'goal|target|ratio|reference|fping|pingSweep|latency|start-up|^program: |shadows never built|program +bench|met\)|MISSED' "$log" | grep -v '^  |' | cut -c1-200)
done

echo
echo "==== summary ($(($(date +%s) - start)) s in all; logs in $logs)"
printf '%s\n' "${summary[@]}"
echo
echo "goals missed:"
grep -a -h "MISSED" "$logs"/*.log 2>/dev/null | grep -v '^  |' | sed 's/^/   /' || true
