#!/usr/bin/env bash
# Long fuzzing runs, outside CI: every fuzz target (or those named) runs
# until 10^7 executions or HOURS hours, whichever comes first, at most four
# at a time and niced, and the figures each reached are printed: executions,
# executions per second, coverage, findings, sanitizer reports that did not
# stop the run, the share of inputs that reached the music decoder
# (fuzz_mod), and for a target that stopped short of 10^7, the hours it
# would need at its rate.
#
#   scripts/fuzz-long.sh HOURS [fuzz_archive ...]
#
# The targets are built optimised (RelWithDebInfo) with clang, libFuzzer and
# the sanitizers, and linked against libopenmpt built from Debian's source
# with the same instrumentation (cmake/fuzz_openmpt.cmake), so the fuzzer
# sees the decoder's branches and the sanitizers its memory.
#
# A target's own libFuzzer flags, if any, are in fuzz/TARGET.options.
#
# Environment: ZUB_FUZZ_BUILD (build directory, default build-fuzz-long),
# ZUB_FUZZ_RUNS (default 10000000; -1 runs each target for the whole HOURS),
# ZUB_FUZZ_JOBS (default 4).
# Corpora grow under BUILD/fuzz-long/TARGET/corpus, seeded from
# fuzz/corpus/TARGET; findings land in BUILD/fuzz-long/TARGET/findings; the
# table is also written to BUILD/fuzz-long/summary.txt.
set -euo pipefail

if [[ $# -lt 1 || "$1" == -h || "$1" == --help ]]; then
  sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
hours=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUB_FUZZ_BUILD:-$root/build-fuzz-long}
runs=${ZUB_FUZZ_RUNS:-10000000}
jobs=${ZUB_FUZZ_JOBS:-4}
seconds=$(awk -v h="$hours" 'BEGIN { s = int(h * 3600); print (s < 1 ? 1 : s) }')

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
ZUB_FUZZ_JOBS=$jobs CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZUB_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

out=$build/fuzz-long
run_one() {
  local target=$1 dir=$out/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  if [[ -d "$root/fuzz/corpus/$target" ]]; then cp -n "$root/fuzz/corpus/$target"/* "$dir/corpus/" 2>/dev/null || true; fi
  local options=()
  if [[ -f "$root/fuzz/$target.options" ]]; then read -r -a options <"$root/fuzz/$target.options"; fi
  (cd "$root" && nice -n 19 "$build/fuzz/$target" "${options[@]}" -runs="$runs" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log" 2>&1) || true
}
export -f run_one
export out root build runs seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

{
  printf '%-20s %12s %10s %8s %9s %10s %9s %s\n' target executions exec/s cov findings "UB kinds" decoder "hours to 10^7"
  for target in "${targets[@]}"; do
    log=$out/$target/log
    executions=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log")
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{ print $2 }')
    findings=$(find "$out/$target/findings" -type f | wc -l)
    # UndefinedBehaviorSanitizer goes on after a report: each place once.
    ub=$(grep -c 'runtime error:' "$log" || true)
    decoder=-
    reach=$(grep -oE 'decoder reached by [0-9]+ of [0-9]+' "$log" | tail -1 || true)
    if [[ -n "$reach" ]]; then
      decoder=$(echo "$reach" | awk '{ printf "%.1f%%", ($6 > 0 ? 100 * $4 / $6 : 0) }')
    fi
    eta=reached
    if [[ "$runs" -le 0 ]]; then
      eta=-  # no cap on the executions: the hours decided
    elif [[ -z "$executions" || "$executions" -lt "$runs" ]]; then
      eta=$(awk -v r="${rate:-0}" -v n="$runs" 'BEGIN { if (r > 0) printf "%.1f", n / r / 3600; else print "?" }')
    fi
    printf '%-20s %12s %10s %8s %9s %10s %9s %s\n' "$target" "${executions:-?}" "${rate:-?}" "${cov:-?}" \
      "$findings" "$ub" "$decoder" "$eta"
  done
} | tee "$out/summary.txt"
