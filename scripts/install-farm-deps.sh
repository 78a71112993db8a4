#!/usr/bin/env bash
# Installs what rendering on a local Slurm cluster needs (Debian's slurm-wlm,
# which brings slurmctld, slurmd and the client commands, and munge), if any of
# it is missing. Safe to run again: it does nothing when everything is there.
# Exits 1 with a message naming the packages when they cannot be installed.
set -euo pipefail

packages=(slurm-wlm munge)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt_get=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt_get=(sudo -n apt-get)
else
  echo "error: these packages are missing and this user cannot install them: ${missing[*]}" >&2
  echo "       install them as root:  apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; then
  # The package lists may be stale on a fresh machine.
  "${apt_get[@]}" update
  "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" || {
    echo "error: could not install: ${missing[*]}" >&2
    exit 1
  }
fi
