#!/usr/bin/env bash
# Builds the suite (release) and runs the tour: every deliverable loaded and
# exercised, one section after another, each in a fresh zinnor and in a folder
# of its own under tour-output/, where its pictures, scene files and OBJ files
# land. Scene files written by one section are opened again by a new zinnor, and
# a saved animation is rendered from the command line as a farm node would.
#
#   scripts/tour.sh              build, then run every section
#   scripts/tour.sh views files  run only the named sections (already built)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sections=(shading scene files geometry commands views ik-lattice batch)

if [ $# -eq 0 ]; then
  scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release
  selected=("${sections[@]}")
else
  selected=("$@")
  for s in "${selected[@]}"; do
    case " ${sections[*]} " in
      *" $s "*) ;;
      *) echo "tour.sh: no section '$s' (sections: ${sections[*]})" >&2; exit 2 ;;
    esac
  done
fi

zinnor=$root/build-release/bin/zinnor
examples=$root/examples
if [ ! -x "$zinnor" ]; then
  echo "tour.sh: $zinnor is not built; run scripts/tour.sh without arguments first" >&2
  exit 1
fi

# Runs zinnor with the given arguments in the section's folder, stopping the tour
# with the section's name when it fails.
run() {
  if ! "$zinnor" "$@"; then
    echo "tour.sh: section '$section' failed: zinnor $*" >&2
    exit 1
  fi
}

section_shading() { run "$examples/tour.zs"; }
section_scene() { run "$examples/tour-scene.zs"; }
section_files() {
  run "$examples/tour-files.zs"
  # A fresh zinnor for each file: nothing of the first session survives.
  run -c 'string $sceneFile = "files.zs";' "$examples/tour-files-reopen.zs"
  run -c 'string $sceneFile = "files.zb";' "$examples/tour-files-reopen.zs"
}
section_geometry() { run "$examples/tour-geometry.zs"; }
section_commands() { run "$examples/tour-commands.zs"; }
section_views() { run "$examples/tour-views.zs"; }
section_ik-lattice() { run "$examples/tour-ik-lattice.zs"; }
section_batch() {
  # The geometry tour's animation saved as shot.zs, then rendered from the
  # command line as each task of a farm job renders it (every eighth frame), and
  # checked: two frames are then lost, found, and only those rendered again.
  run "$examples/farm-scene.zs"
  run --render shot.zs -s 1 -e 48 -by 8 -o frames/shot.####.exr -w 320 -h 240
  run farm check shot.zs -s 1 -e 48 -by 8 -o frames/shot.####.exr --sheet batch-sheet.png
  echo "tour: removing frame 17 and cutting frame 25 short"
  rm frames/shot.0017.exr
  head -c 300 frames/shot.0025.exr >frames/cut && mv frames/cut frames/shot.0025.exr
  if "$zinnor" farm check shot.zs -s 1 -e 48 -by 8 -o frames/shot.####.exr; then
    echo "tour.sh: farm check passed a sequence with a missing frame" >&2
    exit 1
  fi
  echo "tour: what a farm would be sent (the first lines of: farm submit --missing --dry-run)"
  run farm submit shot.zs -s 1 -e 48 -by 8 -o frames/shot.####.exr -w 320 -h 240 \
    --missing --dry-run | sed -n 1,4p
  run --render shot.zs -s 17 -e 25 -by 8 -o frames/shot.####.exr -w 320 -h 240
  run farm check shot.zs -s 1 -e 48 -by 8 -o frames/shot.####.exr --sheet batch-sheet.png
}

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

start=$(now)
mkdir -p tour-output
for section in "${selected[@]}"; do
  echo
  echo "=== tour: $section ==="
  rm -rf "tour-output/$section"
  mkdir -p "tour-output/$section"
  t0=$(now)
  (cd "tour-output/$section" && "section_$section")
  echo "=== tour: $section done in $(seconds_since "$t0") s," \
    "$(find "tour-output/$section" -type f | wc -l) files in tour-output/$section"
done

echo
echo "tour: ${#selected[@]} sections in $(seconds_since "$start") s; the pictures to look at first:"
find tour-output -name '*sheet*.png' | sort | sed 's/^/  /'
