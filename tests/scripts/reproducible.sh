#!/bin/sh
# The release's artefacts are the same bytes when made again: a clone of the
# same commit at another path, in another time zone, later, makes what
# scripts/release.sh made into OUT.
#   tests/scripts/reproducible.sh SOURCE_DIR OUT ARTEFACT...
# e.g. scripts/release.sh out web deb-amd64 && tests/scripts/reproducible.sh . out web deb-amd64
# Exit 0 the same, 1 a difference or a failed build.
set -u
SOURCE=$(cd "$1" && pwd)
OUT=$(cd "$2" && pwd)
shift 2
[ $# -gt 0 ] || { echo "usage: reproducible.sh SOURCE_DIR OUT ARTEFACT..." >&2; exit 2; }

# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Another path, of another length, than the first build's.
CLONE=$WORK/a/much/longer/path/to/another-clone
git clone -q --no-hardlinks "$SOURCE" "$CLONE" || fail "cannot clone $SOURCE"
git -C "$CLONE" checkout -q --detach "$(git -C "$SOURCE" rev-parse HEAD)" || fail "cannot check out the commit"
# The Windows libraries are built again too, in a cache of this run's own.
SPLASH_CACHE=$WORK/cache TZ=Pacific/Kiritimati "$CLONE/scripts/release.sh" "$WORK/out" "$@" >"$WORK/log" 2>&1 ||
    fail "the second release failed: $(tail -n 20 "$WORK/log")"

failures=0
for f in $(cd "$WORK/out" && ls); do
    [ "$f" = SHA256SUMS ] && continue
    if [ ! -f "$OUT/$f" ]; then
        echo "FAIL: $f is not in $OUT" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$OUT/$f" "$WORK/out/$f"; then
        echo "FAIL: $f differs when made again (diffoscope shows where)" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || exit 1
echo "the same bytes made again: $(cd "$WORK/out" && ls | sed '/^SHA256SUMS$/d' | tr '\n' ' ')"
