#!/usr/bin/env bash
# Checks that host libraries export the SDK and nothing else: every dynamic
# symbol they define is a member, type information or virtual table of a class
# the SDK headers declare, or an operator taking one.
#
#   check_exports.sh SDK_INCLUDE_DIR LIBRARY...
set -euo pipefail
sdk=$1
shift
classes=" $(grep -rhoE '^(class|struct) ZAPI Z[A-Za-z0-9_]+' "$sdk" | awk '{print $3}' | sort -u | tr '\n' ' ') "
problems=0
for lib in "$@"; do
    count=0
    while IFS= read -r symbol; do
        count=$((count + 1))
        owner=""
        case "$symbol" in
            "typeinfo name for "*) owner=${symbol#typeinfo name for } ;;
            "typeinfo for "* | "vtable for "*) owner=${symbol#* for } ;;
            operator*) owner=$(grep -oE 'Z[A-Za-z0-9_]+' <<<"$symbol" | head -1 || true) ;;
            *) owner=${symbol%%::*} ;;
        esac
        if [[ "$classes" != *" $owner "* ]]; then
            echo "$(basename "$lib"): exports $symbol"
            problems=$((problems + 1))
        fi
    done < <(nm -D --defined-only -C "$lib" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }')
    echo "$(basename "$lib"): $count symbols"
    if [ "$count" -eq 0 ]; then
        echo "$(basename "$lib"): exports nothing"
        problems=$((problems + 1))
    fi
done
if [ "$problems" -gt 0 ]; then
    echo "$problems symbol(s) outside the SDK"
    exit 1
fi
