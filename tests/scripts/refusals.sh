#!/bin/sh
# The scripts' own refusals: one line that says what is wrong, exit 2, before
# any work (a build, a run).
#   tests/scripts/refusals.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail.
set -u
SOURCE=$(cd "$2" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# expect WHAT LINE COMMAND...: exit 2 and exactly LINE on standard error.
expect() {
    what=$1 line=$2
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
    code=$?
    if [ "$code" -ne 2 ] || [ "$(cat "$WORK/err")" != "$line" ]; then
        echo "FAIL $what: exit code $code, said: $(head -c 300 "$WORK/err")"
        failures=$((failures + 1))
    fi
}

expect "web.sh serve 80a" "web.sh: the port must be a number from 0 to 65535" "$SOURCE/scripts/web.sh" serve 80a
expect "web.sh serve 65536" "web.sh: the port must be a number from 0 to 65535" "$SOURCE/scripts/web.sh" serve 65536
if command -v node >/dev/null 2>&1; then
    expect "serve.mjs 80a" "serve.mjs: the port must be a number from 0 to 65535" node "$SOURCE/tests/web/serve.mjs" \
        "$WORK" 80a
    expect "check.sh with a node runner not built" "check.sh: no such file $WORK/none.js (is it built?)" \
        "$SOURCE/tests/golden/check.sh" node "$WORK/none.js"
fi
expect "check.sh before its build" "check.sh: no runner $WORK/none/splash-headless (is it built?)" \
    "$SOURCE/tests/golden/check.sh" "$WORK/none/splash-headless"

[ "$failures" -eq 0 ] && echo "the scripts refuse in one line"
exit "$failures"
