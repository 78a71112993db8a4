#!/usr/bin/env bash
# Farm figures: 48 frames of the tour's animation (the pulsing cube, the ball
# on its circle with jitter, the marker on a sine, the lifted orbiting box;
# 480 x 360 pixels unless WIDTH and HEIGHT say otherwise, 2 x 2 samples) rendered through a local Slurm cluster
# with 1, 2, 4 and 8 array tasks, each task given an equal share of the
# machine's CPUs, against `zinnor --render` of the same range in one process
# with a worker per CPU. Also the fixed cost of a task: starting zinnor and
# opening the scene.
#
# This is a script that times whole runs, not a Google Benchmark program: what
# it measures is processes, a batch system and files. Each figure is the
# median of REPEATS runs (3 unless set), all measured in this one run.
#
#   benchmarks/farm_figures.sh [BUILD_DIR]     # BUILD_DIR defaults to build-release
#
# It starts its own cluster (scripts/local-cluster.sh, as root) and stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(cd "${1:-build-release}" && pwd)"
zinnor="$build/bin/zinnor"
[ -x "$zinnor" ] || { echo "no zinnor in $build (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
repeats="${REPEATS:-3}"
cpus="$(nproc)"

work="$(mktemp -d "${TMPDIR:-/tmp}/zinnor-farm-figures.XXXXXX")"
chmod 0711 "$work"  # munged's socket lies below: every folder above it must be searchable
cluster="$work/cluster"
cleanup() {
  "$root/scripts/local-cluster.sh" stop --dir "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/local-cluster.sh" start --dir "$cluster" >/dev/null
export SLURM_CONF="$cluster/slurm.conf"
export ZINNOR_PLUGIN_PATH=

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The tour's animation, saved as a scene file.
(cd "$work" && "$zinnor" "$root/examples/farm-scene.zs" >/dev/null)
scene="$work/shot.zs"
width="${WIDTH:-480}"
height="${HEIGHT:-360}"
view=(-camera cam -w "$width" -h "$height" -aa 2)

# One process, a worker per CPU.
local_times=()
for r in $(seq 1 "$repeats"); do
  rm -rf "$work/local"
  t0=$(now)
  "$zinnor" --render "$scene" -s 1 -e 48 -o "$work/local/f.####.png" "${view[@]}" -n "$cpus" >/dev/null
  t1=$(now)
  local_times+=("$(calc "$t1 - $t0")")
done
local_median=$(printf '%s\n' "${local_times[@]}" | median)

# The fixed cost of a task: zinnor started, the scene opened (its plug-ins loaded), nothing rendered.
open_times=()
for r in $(seq 1 $((repeats * 3))); do
  t0=$(now)
  "$zinnor" -c "file -open \"$scene\";" >/dev/null
  t1=$(now)
  open_times+=("$(calc "$t1 - $t0")")
done
open_median=$(printf '%s\n' "${open_times[@]}" | median)

# Waits for every job named in submit's output to end.
wait_jobs() {
  local job
  for job in "$@"; do
    while scontrol -o show job "$job" 2>/dev/null |
      grep -Eq 'JobState=(PENDING|RUNNING|CONFIGURING|COMPLETING)'; do
      sleep 0.05
    done
  done
}

declare -A farm_median
for tasks in 1 2 4 8; do
  chunk=$((48 / tasks))
  share=$((cpus / tasks))
  [ "$share" -ge 1 ] || share=1
  times=()
  for r in $(seq 1 "$repeats"); do
    rm -rf "$work/farm"
    t0=$(now)
    out="$("$zinnor" farm submit "$scene" -s 1 -e 48 --chunk "$chunk" --cpus "$share" \
      -o "$work/farm/f.####.png" "${view[@]}")"
    array="$(sed -n 's/^zinnor: submitted job \([0-9]*\).*/\1/p' <<<"$out")"
    wait_jobs "$array"
    t1=$(now)
    times+=("$(calc "$t1 - $t0")")
    # The check job is not part of the figure; it must still find every frame good.
    check="$(sed -n 's/^zinnor: submitted check job \([0-9]*\).*/\1/p' <<<"$out")"
    wait_jobs "$check"
    grep -q "48 of 48 frames" "$work"/farm/*-"$check"-check.log ||
      { echo "the check of $tasks tasks failed:" >&2; cat "$work"/farm/*.log >&2; exit 1; }
    cmp -s "$work/farm/f.0031.png" "$work/local/f.0031.png" ||
      { echo "frame 31 differs between the farm and one process" >&2; exit 1; }
  done
  farm_median[$tasks]=$(printf '%s\n' "${times[@]}" | median)
done

echo "48 frames of the tour's animation, $width x $height, 2 x 2 samples; $cpus CPUs; median of $repeats runs"
printf '%-44s %9s %12s %14s\n' "how" "seconds" "vs 1 task" "vs one process"
printf '%-44s %9.2f %12s %14s\n' "zinnor --render, one process, $cpus workers" "$local_median" "" "1.00"
for tasks in 1 2 4 8; do
  share=$((cpus / tasks))
  [ "$share" -ge 1 ] || share=1
  t=${farm_median[$tasks]}
  printf '%-44s %9.2f %12.2f %14.2f\n' "farm: $tasks task(s) of $((48 / tasks)) frames, $share CPUs each" \
    "$t" "$(calc "${farm_median[1]} / $t")" "$(calc "$local_median / $t")"
done
printf 'fixed cost per task (zinnor started, scene opened): %.3f s (median of %d)\n' \
  "$open_median" $((repeats * 3))
printf 'farm overhead with one task (its wall time less one process): %.2f s\n' \
  "$(calc "${farm_median[1]} - $local_median")"
