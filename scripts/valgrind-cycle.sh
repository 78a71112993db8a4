#!/usr/bin/env bash
# Runs the load/unload cycle (every built deliverable loaded, exercised and
# unloaded, CYCLES times, default 100) under valgrind's memcheck: no memory
# error, no leak (definitely or indirectly lost), and the cycle's own check
# that file descriptors and mappings are back where they started. Builds the
# dev configuration first. Exit status 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
cycles="${1:-100}"
scripts/install-deps.sh --valgrind
cmake --preset dev >/dev/null
cmake --build --preset dev --target load_cycle
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --error-exitcode=1 --track-fds=yes \
  build/bin/load_cycle "$cycles"
