#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz, built with the `fuzz` preset (clang,
# AddressSanitizer and UndefinedBehaviorSanitizer).
#
#   scripts/fuzz.sh TARGET [SECONDS]   run one target (default 600 s; 0: until stopped)
#   scripts/fuzz.sh --ci [SECONDS]     every target for SECONDS (default 30), two at a time
#   scripts/fuzz.sh --list             the targets
#
# Each run starts from the target's seed corpus (tests/fuzz/corpus/TARGET) and
# the inputs that once broke something (tests/fuzz/regressions/TARGET), with its
# dictionary, and keeps what it learns in build-fuzz/corpus/TARGET. An input
# that crashes or breaks a property is written to build-fuzz/findings/TARGET/;
# once the fault is mended, copy it into tests/fuzz/regressions/TARGET so that
# the normal test suite replays it (fuzz.replay.TARGET). Exit status 1 when
# anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(parser interpreter scene_text scene_binary png exr blind_data)

usage() {
  sed -n '4,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
case "$1" in
  --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
  --ci) mode=ci; seconds="${2:-30}" ;;
  -*) usage ;;
  *) mode=one; target="$1"; seconds="${2:-600}"
     [[ " ${targets[*]} " == *" $target "* ]] || { echo "fuzz.sh: no target '$target'" >&2; usage; } ;;
esac

scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# One run of one target; its log goes to build-fuzz/logs/TARGET.log.
run() {
  local name="$1" secs="$2"
  # Absolute paths: a target works in a scratch folder of its own.
  local root="$PWD"
  local work="$root/build-fuzz/corpus/$name" findings="$root/build-fuzz/findings/$name"
  mkdir -p "$work" "$findings" build-fuzz/logs build-fuzz/scratch
  local inputs=("$work" "$root/tests/fuzz/corpus/$name")
  [ -d "tests/fuzz/regressions/$name" ] && inputs+=("$root/tests/fuzz/regressions/$name")
  local limit=()
  [ "$secs" -gt 0 ] && limit=(-max_total_time="$secs")
  # The host's scratch folder goes under the build folder.
  TMPDIR="$root/build-fuzz/scratch" nice "$root/build-fuzz/bin/fuzz_$name" \
    -dict="$root/tests/fuzz/$name.dict" "${limit[@]}" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" \
    >"build-fuzz/logs/$name.log" 2>&1
}

# What a finished run says: its executions, coverage and findings.
report() {
  local name="$1" status="$2" log="build-fuzz/logs/$1.log"
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  local found
  found=$(find "build-fuzz/findings/$name" -type f -newer build-fuzz/.fuzz-started | wc -l)
  printf '%-13s %10s executions  %6s edges  %s\n' "$name" "${runs:-?}" "${cov:-?}" \
    "$([ "$status" -eq 0 ] && [ "$found" -eq 0 ] && echo "nothing found" ||
       echo "FOUND something: see build-fuzz/findings/$name and $log")"
  [ "$status" -eq 0 ] && [ "$found" -eq 0 ]
}

failed=0
mkdir -p build-fuzz
touch build-fuzz/.fuzz-started  # findings newer than this are this run's
if [ "$mode" = one ]; then
  status=0; run "$target" "$seconds" || status=$?
  report "$target" "$status" || failed=1
else
  # Two at a time: CI machines have two cores.
  for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pids=()
    for name in "${targets[@]:i:2}"; do
      run "$name" "$seconds" & pids+=($!)
    done
    for ((k = 0; k < ${#pids[@]}; ++k)); do
      status=0; wait "${pids[k]}" || status=$?
      report "${targets[i + k]}" "$status" || failed=1
    done
  done
fi
exit $failed
