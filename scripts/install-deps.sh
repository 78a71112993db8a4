#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and run, if any are missing.
# Used by tour.sh, test.sh and format.sh; safe to run again (it does nothing when all are there).
#   --fuzz      also what the fuzz targets need (scripts/fuzz.sh): clang, its fuzzer and
#               sanitizer runtimes, and llvm-symbolizer for readable reports
#   --valgrind  also valgrind (scripts/valgrind-cycle.sh)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  libedit-dev libpng-dev libopenexr-dev libembree-dev
  libegl-dev libgl-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  clang-format-14 clang-tidy-14
)
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=(clang libclang-rt-14-dev llvm) ;;
    --valgrind) packages+=(valgrind) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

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
elif command -v sudo >/dev/null 2>&1; then
  apt_get=(sudo apt-get)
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
