#!/usr/bin/env bash
# Formats every C++ source in the repository (git ls-files '*.cpp' '*.h') with
# clang-format 14 and the repository's .clang-format. With --check, changes
# nothing: lists the files that would change and exits 1 if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "error: $formatter is not installed" >&2
  exit 1
fi
# Files deleted in the working tree but not yet in the index are skipped.
files=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] && files+=("$f")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "error: git lists no C++ sources here" >&2
  exit 1
fi

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P 8 "$formatter" -i --style=file
  exit 0
fi

# Each file's formatted text compared with the file itself; one name per line.
differ=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P 8 sh -c '"$1" --style=file "$2" | cmp -s - "$2" || printf "%s\n" "$2"' _ "$formatter" |
  sort)
if [ -n "$differ" ]; then
  echo "$differ"
  echo "error: $(echo "$differ" | wc -l) file(s) differ from .clang-format; run scripts/format.sh" >&2
  exit 1
fi
echo "format: all ${#files[@]} sources match .clang-format"
