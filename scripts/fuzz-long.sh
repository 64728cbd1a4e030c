#!/usr/bin/env bash
# Long fuzzing runs, outside CI: every fuzz target (or those named) runs
# until 10^7 executions or HOURS hours, whichever comes first, at most four
# at a time and niced, and the figures each reached are printed: executions,
# executions per second, coverage, findings, and for a target that stopped
# short of 10^7, the hours it would need at its rate.
#
#   scripts/fuzz-long.sh HOURS [fuzz_archive ...]
#
# Environment: ZUB_FUZZ_BUILD (build directory, default build-fuzz; built
# with clang when missing), ZUB_FUZZ_RUNS (default 10000000), ZUB_FUZZ_JOBS
# (default 4). Corpora grow under BUILD/fuzz-long/TARGET/corpus, seeded from
# fuzz/corpus/TARGET; findings land in BUILD/fuzz-long/TARGET/findings.
set -euo pipefail

if [[ $# -lt 1 || "$1" == -h || "$1" == --help ]]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
hours=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUB_FUZZ_BUILD:-$root/build-fuzz}
runs=${ZUB_FUZZ_RUNS:-10000000}
jobs=${ZUB_FUZZ_JOBS:-4}
seconds=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); print (s < 1 ? 1 : s) }')

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
if [[ ! -x "$build/${targets[0]}" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZUB_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j"$jobs" >/dev/null

out=$build/fuzz-long
run_one() {
  local target=$1 dir=$out/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  if [[ -d "$root/fuzz/corpus/$target" ]]; then cp -n "$root/fuzz/corpus/$target"/* "$dir/corpus/" 2>/dev/null || true; fi
  nice -n 19 "$build/$target" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1 || true
}
export -f run_one
export out root build runs seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

printf '%-20s %12s %10s %8s %9s %s\n' target executions exec/s cov findings "hours to 10^7"
for target in "${targets[@]}"; do
  log=$out/$target/log
  executions=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{ print $2 }')
  findings=$(find "$out/$target/findings" -type f | wc -l)
  eta=reached
  if [[ -z "$executions" || "$executions" -lt "$runs" ]]; then
    eta=$(awk -v r="${rate:-0}" -v n="$runs" 'BEGIN { if (r > 0) printf "%.1f", n / r / 3600; else print "?" }')
  fi
  printf '%-20s %12s %10s %8s %9s %s\n' "$target" "${executions:-?}" "${rate:-?}" "${cov:-?}" "$findings" "$eta"
done
