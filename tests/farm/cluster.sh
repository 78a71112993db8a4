#!/usr/bin/env bash
# The local cluster of the farm tests, for ctest's fixtures:
#
#   cluster.sh start DIR   # a cluster in DIR, or DIR.skip saying why there is none
#   cluster.sh stop DIR
#
# Start first ends a cluster left in DIR by an earlier run (by its recorded
# process ids). Where Slurm cannot be installed or run (no root, no package
# archive), it writes the reason to DIR.skip and succeeds, and the tests that
# need the cluster skip with that reason; a cluster that is installed but does
# not come up fails.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cluster="$here/../../scripts/local-cluster.sh"
action="$1"
dir="$2"

case "$action" in
  start)
    rm -f "$dir.skip"
    if [ -f "$dir/slurm.conf" ]; then "$cluster" stop --dir "$dir" >/dev/null || true; fi
    rm -rf "$dir"
    if [ "$(id -u)" -ne 0 ]; then
      echo "the local Slurm cluster needs root (slurmd starts jobs as their submitter)" >"$dir.skip"
      cat "$dir.skip"
      exit 0
    fi
    if ! "$here/../../scripts/install-farm-deps.sh"; then
      echo "Slurm (slurm-wlm, munge) cannot be installed on this machine" >"$dir.skip"
      cat "$dir.skip"
      exit 0
    fi
    exec "$cluster" start --dir "$dir"
    ;;
  stop)
    if [ -f "$dir/slurm.conf" ]; then exec "$cluster" stop --dir "$dir"; fi
    ;;
  *)
    echo "usage: cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
