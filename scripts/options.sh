#!/bin/sh
# The option lists of the manual pages and of the documents, made from the
# programs' own definitions (their hidden --help-man and --help-markdown):
# what stands between a line that names "options of PROGRAM:" and the next
# line that says "end of the options".
#   scripts/options.sh BUILD_DIR           writes the lists again
#   scripts/options.sh --check BUILD_DIR   exit 1 naming each stale file
# Either way each manual page's SYNOPSIS, laid out by hand, is checked to
# name every option of its program and no other.
# Exit 77 with --check when a program they need is not in BUILD_DIR.
set -eu
check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
[ $# -eq 1 ] || {
    echo "usage: scripts/options.sh [--check] BUILD_DIR" >&2
    exit 2
}
BUILD=$(cd "$1" && pwd)
# shellcheck source=scripts/lib.sh
. "$(dirname "$0")/lib.sh"
cd "$ROOT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

stale=""
for file in dist/man/*.in README.md docs/*.md; do
    [ -f "$file" ] || continue
    programs=$(sed -n 's/.*options of \([a-z0-9-]*\): .*/\1/p' "$file")
    [ -n "$programs" ] || continue
    case $file in
        *.md) form=--help-markdown ;;
        *) form=--help-man ;;
    esac
    cp "$file" "$WORK/new"
    for program in $programs; do
        if [ ! -x "$BUILD/$program" ]; then
            echo "options.sh: $file needs $program, which $BUILD does not hold" >&2
            [ $check -eq 1 ] && exit 77
            exit 1
        fi
        "$BUILD/$program" $form >"$WORK/list"
        awk -v program="$program" -v list="$WORK/list" -v file="$file" '
            index($0, "options of " program ":") {
                print
                while ((getline line < list) > 0) print line
                skip = 1
                next
            }
            skip && /end of the options/ { skip = 0 }
            !skip { print }
            END { if (skip) { print file ": no line ends the options of " program > "/dev/stderr"; exit 1 } }
        ' "$WORK/new" >"$WORK/next"
        mv "$WORK/next" "$WORK/new"
    done
    cmp -s "$file" "$WORK/new" && continue
    if [ $check -eq 1 ]; then
        stale="$stale $file"
    else
        cp "$WORK/new" "$file"
        echo "options.sh: $file written again"
    fi
done
if [ -n "$stale" ]; then
    echo "FAIL: the options of$stale are not those of the programs: scripts/options.sh $1 (or cmake --build $1 --target options) writes them again" >&2
    exit 1
fi

# A page's SYNOPSIS is laid out by hand (which options go together, which
# exclude each other), so it is not written again; it must name each option
# of the program, and no other.
bad=0
for file in dist/man/*.in; do
    program=$(sed -n 's/.*options of \([a-z0-9-]*\): .*/\1/p' "$file" | head -n 1)
    [ -n "$program" ] || continue
    awk '/^\.SH SYNOPSIS/ { p = 1; next } /^\.SH/ { p = 0 } p' "$file" |
        grep -o '\\-\\-[a-z0-9\\-]*' | sed 's/\\-/-/g' | sort -u >"$WORK/synopsis"
    "$BUILD/$program" --help-man | grep -o '^\.BI\{0,1\} \\-\\-[a-z0-9\\-]*' |
        sed 's/^\.BI\{0,1\} //; s/\\-/-/g' | sort -u >"$WORK/defined"
    missing=$(comm -13 "$WORK/synopsis" "$WORK/defined" | tr '\n' ' ' | sed 's/ $//')
    unknown=$(comm -23 "$WORK/synopsis" "$WORK/defined" | tr '\n' ' ' | sed 's/ $//')
    if [ -n "$missing$unknown" ]; then
        echo "FAIL: the SYNOPSIS of $file${missing:+ lacks $missing}${unknown:+;}${unknown:+ names what $program does not take: $unknown}" >&2
        bad=1
    fi
done
exit $bad
