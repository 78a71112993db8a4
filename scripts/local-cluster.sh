#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for trying `zinnor farm` and for
# its tests:
#
#   scripts/local-cluster.sh start [--dir DIR]   # installs slurm-wlm and munge when missing
#   source DIR/env                               # SLURM_CONF and ZINNOR_CLUSTER_DIR for the shell
#   scripts/local-cluster.sh status [--dir DIR]
#   scripts/local-cluster.sh stop [--dir DIR]
#
# Everything the cluster has lives in one folder (a new temporary one unless
# --dir names an empty or absent folder): the munge key made for this cluster
# alone (mode 0600, never printed), munged's socket, slurm.conf, the
# controller's state, the node's spool, every log and pid file. munged,
# slurmctld and slurmd listen on free local ports and on the folder's socket;
# the node has the CPUs this machine has. `stop` ends the three daemons by the
# process ids recorded when they started (never by name) and removes the
# folder. `status` and `stop` find the folder from --dir or ZINNOR_CLUSTER_DIR.
#
# The daemons run as the user who starts them; slurmd needs root to start jobs
# as their submitter, so the cluster is for root (as in CI) or for a machine
# where this script may use sudo.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

die() {
  echo "local-cluster: $*" >&2
  exit 1
}

usage() {
  echo "usage: local-cluster.sh start|stop|status [--dir DIR]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
action="$1"
shift
dir="${ZINNOR_CLUSTER_DIR:-}"
while [ $# -gt 0 ]; do
  case "$1" in
    --dir)
      [ $# -ge 2 ] || usage
      dir="$2"
      shift 2
      ;;
    *) usage ;;
  esac
done

# Ports in use on this machine, from the kernel's socket tables (no tool needed).
used_ports() {
  local f
  for f in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$f" ] || continue
    # local_address is HEXADDR:HEXPORT in the second column.
    awk 'NR > 1 { split($2, a, ":"); print a[2] }' "$f"
  done | while read -r hex; do echo $((16#$hex)); done | sort -un
}

# A port from 20000 to 59999 that nothing uses and that is not in $taken.
free_port() {
  local used port tries=0
  used=" $(used_ports | tr '\n' ' ') $taken "
  while [ $tries -lt 1000 ]; do
    port=$((20000 + RANDOM % 40000))
    case "$used" in
      *" $port "*) ;;
      *)
        echo "$port"
        return 0
        ;;
    esac
    tries=$((tries + 1))
  done
  die "no free local port found"
}

# Whether the process recorded in pid file $1 is alive.
alive() {
  local pid
  [ -s "$1" ] || return 1
  pid="$(cat "$1")"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  kill -0 "$pid" 2>/dev/null
}

# Ends the process recorded in pid file $1, waiting up to 10 s before SIGKILL.
end_recorded() {
  local file="$1" pid i
  alive "$file" || return 0
  pid="$(cat "$file")"
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# Waits up to $2 tenths of a second for command "$@" (after the first two
# arguments) to succeed.
wait_for() {
  local what="$1" tenths="$2" i
  shift 2
  for i in $(seq 1 "$tenths"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "local-cluster: $what did not come up in $((tenths / 10)) s" >&2
  return 1
}

start() {
  [ "$(id -u)" -eq 0 ] || die "slurmd starts jobs as their submitter and needs root; run this as root"
  "$here/install-farm-deps.sh" || die "Slurm cannot be installed on this machine"
  if [ -z "$dir" ]; then
    dir="$(mktemp -d "${TMPDIR:-/tmp}/zinnor-cluster.XXXXXX")"
  else
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
      die "the folder '$dir' is not empty (is a cluster already running there? try stop)"
    fi
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
  fi
  # munged wants its socket's folders open for all to search and closed to
  # writing by others; the key's folder is the owner's alone.
  chmod 0711 "$dir"
  local up="$dir"
  while [ "$up" != "/" ]; do
    up="$(dirname "$up")"
    [ "$(( $(stat -c '%a' "$up" | tail -c 2) & 1 ))" -eq 1 ] ||
      die "munged needs every folder above its socket searchable by all, and '$up' is not (chmod o+x it, or use another --dir)"
  done
  mkdir -m 0700 -p "$dir/munge" "$dir/state" "$dir/spool" "$dir/log"
  mkdir -m 0711 -p "$dir/socket"
  (umask 077 && mungekey --create --keyfile="$dir/munge/munge.key" --force >/dev/null) ||
    die "cannot create the munge key"
  chmod 0600 "$dir/munge/munge.key"

  local cpus taken="" ctld_port slurmd_port node
  cpus="$(nproc)"
  ctld_port="$(free_port)"
  taken="$ctld_port"
  slurmd_port="$(free_port)"
  node="zinnor-node"

  cat >"$dir/slurm.conf" <<EOF
# A one-node cluster made by local-cluster.sh; everything it keeps is in $dir.
ClusterName=zinnor-local
SlurmctldHost=localhost
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$(id -un)
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/socket/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
ReturnToService=2
SlurmdParameters=config_overrides
# Finished jobs stay visible to scontrol for an hour.
MinJobAge=3600
MaxArraySize=10001
MaxJobCount=100000
SlurmdTimeout=60
InactiveLimit=0
KillWait=5
NodeName=$node NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP OverSubscribe=NO
EOF
  cat >"$dir/env" <<EOF
export SLURM_CONF='$dir/slurm.conf'
export ZINNOR_CLUSTER_DIR='$dir'
EOF
  export SLURM_CONF="$dir/slurm.conf"

  munged --socket="$dir/socket/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge/munged.seed" --num-threads=2 ||
    { stop_daemons; die "munged did not start (see $dir/log/munged.log)"; }
  wait_for munged 50 test -S "$dir/socket/munge.socket" || { stop_daemons; exit 1; }

  slurmctld -f "$dir/slurm.conf" ||
    { stop_daemons; die "slurmctld did not start (see $dir/log/slurmctld.log)"; }
  wait_for slurmctld 100 alive "$dir/slurmctld.pid" || { stop_daemons; exit 1; }
  slurmd -f "$dir/slurm.conf" -N "$node" ||
    { stop_daemons; die "slurmd did not start (see $dir/log/slurmd.log)"; }
  wait_for slurmd 100 alive "$dir/slurmd.pid" || { stop_daemons; exit 1; }
  if ! wait_for "the node" 300 node_idle; then
    sinfo -N >&2 || true
    tail -n 20 "$dir/log/slurmctld.log" "$dir/log/slurmd.log" >&2 || true
    stop_daemons
    exit 1
  fi
  echo "local cluster up in $dir: one node of $cpus CPUs, controller on port $ctld_port"
  echo "use it with:  source $dir/env"
}

node_idle() {
  sinfo -h -N -o '%T' 2>/dev/null | grep -qx 'idle'
}

need_dir() {
  [ -n "$dir" ] || die "no cluster folder: give --dir DIR or set ZINNOR_CLUSTER_DIR (source DIR/env)"
  [ -f "$dir/slurm.conf" ] || die "'$dir' holds no local cluster"
}

stop_daemons() {
  end_recorded "$dir/slurmd.pid"
  end_recorded "$dir/slurmctld.pid"
  end_recorded "$dir/munged.pid"
}

stop() {
  need_dir
  stop_daemons
  # Only a folder this script made is removed (it holds slurm.conf and env).
  if [ -f "$dir/env" ]; then
    rm -rf -- "$dir"
  fi
  echo "local cluster in $dir stopped"
}

status() {
  need_dir
  local name state=0
  for name in munged slurmctld slurmd; do
    if alive "$dir/$name.pid"; then
      echo "$name: running (pid $(cat "$dir/$name.pid"))"
    else
      echo "$name: not running"
      state=1
    fi
  done
  if [ $state -eq 0 ]; then
    SLURM_CONF="$dir/slurm.conf" sinfo -N || state=1
  fi
  return $state
}

case "$action" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  *) usage ;;
esac
