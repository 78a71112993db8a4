#!/bin/sh
# Comment-line share of the SDK headers: lines that hold only a comment, over
# non-blank lines, per header and per folder. A code line with a trailing
# comment counts as code.
#
#   scripts/comment-share.sh            the SDK folders under sdk/include
#   scripts/comment-share.sh -v         the same, with every header listed
#   scripts/comment-share.sh DIR...     other folders
set -eu

cd "$(dirname "$0")/.."

verbose=0
if [ "${1:-}" = "-v" ]; then
    verbose=1
    shift
fi
[ "$#" -gt 0 ] || set -- sdk/include/Foundation sdk/include/OpenZinnor

for dir in "$@"; do
    # shellcheck disable=SC2046
    awk -v verbose="$verbose" -v dir="$dir" '
        FNR == 1 { file = FILENAME; files[++nfiles] = file }
        {
            line = $0
            sub(/^[ \t]+/, "", line)
            sub(/[ \t\r]+$/, "", line)
            if (line == "") next
            total[file]++
            if (inBlock) {
                comment[file]++
                if (index(line, "*/")) inBlock = 0
                next
            }
            if (substr(line, 1, 2) == "//") { comment[file]++; next }
            if (substr(line, 1, 2) == "/*") {
                comment[file]++
                if (!index(substr(line, 3), "*/")) inBlock = 1
                next
            }
        }
        END {
            for (i = 1; i <= nfiles; ++i) {
                f = files[i]
                allTotal += total[f]
                allComment += comment[f]
                if (verbose)
                    printf "  %-45s %4d / %4d  %5.1f %%\n", f, comment[f], total[f],
                           total[f] ? 100 * comment[f] / total[f] : 0
            }
            printf "%-47s %4d / %4d  %5.1f %%  (%d headers)\n", dir, allComment, allTotal,
                   allTotal ? 100 * allComment / allTotal : 0, nfiles
        }
    ' $(find "$dir" -name '*.h' | sort)
done
