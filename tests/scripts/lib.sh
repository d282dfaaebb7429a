# shellcheck shell=sh
# lib.sh - what the test scripts share (sourced, not run):
#   . "$(dirname "$0")/lib.sh"
#   fail MESSAGE...        "FAIL: MESSAGE" on standard error, exit 1
#   skip MESSAGE...        "SKIP: MESSAGE" on standard error, exit 77 (CTest's skip)
#   need_tools TOOL...     skips when one is not installed
#   cached BUILD NAME      the value of NAME in BUILD's CMake cache

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*" >&2
    exit 77
}

need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh test installs it)"
    done
}

cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
