# shellcheck shell=sh
# lib.sh - what the scripts, CI's steps and the benchmarks share (sourced, not
# run). Sets ROOT, the top of the tree, and JOBS, the builds' parallelism
# (default: the processor count).
#   . "$(dirname "$0")/../scripts/lib.sh"
#   need_packages PACKAGE...    installs those missing (scripts/setup.sh install)
#   median                      the median of the numbers on standard input, one a line
#   step TEXT...                "== TEXT (N s)": how long CI has run (SPLASH_CI_START)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}

need_packages() { "$ROOT/scripts/setup.sh" install "$@"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

SPLASH_CI_START=${SPLASH_CI_START:-$(date +%s)}
export SPLASH_CI_START
step() { echo "== $* ($(($(date +%s) - SPLASH_CI_START)) s)"; }
