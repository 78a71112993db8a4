#!/usr/bin/env bash
# Builds the suite (release) and runs the tour: every deliverable loaded and
# exercised, rendered pictures written to tour-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
mkdir -p tour-output
cd tour-output
exec ../build-release/bin/zinnor ../examples/tour.zs
