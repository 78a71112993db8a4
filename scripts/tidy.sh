#!/usr/bin/env bash
# Runs clang-tidy 14 with the repository's .clang-tidy over the C++ sources git
# knows about, or over the FILES and folders given, using the dev build's
# compile_commands.json (configure it first: cmake --preset dev), eight files at
# a time; headers are checked through the sources that include them. Prints each
# finding once, then the count per check. With --check, exits 1 if there is any
# finding.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
case "${1:-}" in
  -h | --help | -*)
    echo "usage: scripts/tidy.sh [--check] [FILES or FOLDERS...]" >&2
    exit 2
    ;;
esac

tidy=clang-tidy-14
build=build
if ! command -v "$tidy" >/dev/null 2>&1; then
  echo "error: $tidy is not installed (apt-get install clang-tidy-14)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "error: $build/compile_commands.json is missing: configure the dev build first" \
    "(cmake --preset dev)" >&2
  exit 1
fi

# The sources the build compiles, as paths relative to the repository.
root=$(pwd)
mapfile -t compiled < <(grep -o '"file": "[^"]*"' "$build/compile_commands.json" |
  sed -e 's/^"file": "//' -e 's/"$//' -e "s|^$root/||" | sort -u)

# The sources asked for: everything git lists, or the given files and folders.
if [ $# -eq 0 ]; then
  mapfile -t wanted < <(git ls-files -- '*.cpp' | sort -u)
else
  mapfile -t wanted < <(for a in "$@"; do
    a=${a%/}
    if [ -d "$a" ]; then git ls-files -- "$a/*.cpp"; else echo "$a"; fi
  done | sort -u)
fi
files=()
for f in "${wanted[@]}"; do
  if printf '%s\n' "${compiled[@]}" | grep -qxF -- "$f"; then
    files+=("$f")
  elif [ $# -gt 0 ]; then
    echo "error: $f is not compiled by the dev build (not in $build/compile_commands.json)" >&2
    exit 1
  fi
done
if [ ${#files[@]} -eq 0 ]; then
  echo "error: no sources to check" >&2
  exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The build's own flags, less the one clang does not know (-fno-gnu-unique, for
# plug-ins that really unload) and less -Werror, which would turn the compiler's
# warnings into errors that hide the checks' findings.
mkdir "$out/db"
sed -e 's/ -fno-gnu-unique//g' "$build/compile_commands.json" >"$out/db/compile_commands.json"
printf '%s\n' "${files[@]}" | nl -ba -w1 -s' ' |
  xargs -P 8 -L 1 sh -c '"$1" -p "$2" --quiet --extra-arg=-Wno-error "$5" >"$3/$4.txt" 2>"$3/$4.err" || true' _ \
    "$tidy" "$out/db" "$out"

# Findings in shared headers are reported once per source that includes them:
# each is printed once, with the lines clang-tidy shows under it.
report=$(cat "$out"/*.txt | awk '
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / { keep = !seen[$0]++ }
  keep { print }')
if [ -n "$report" ]; then
  echo "$report"
  echo
  echo "$report" | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' |
    sed -E 's/.*\[([^]]+)\]$/\1/' | sort | uniq -c | sort -rn
fi
count=$(echo -n "$report" | grep -cE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' || true)
echo "tidy: $count finding(s) in ${#files[@]} source(s)"
if $check && [ "$count" -gt 0 ]; then
  exit 1
fi
exit 0
