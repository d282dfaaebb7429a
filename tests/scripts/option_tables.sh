#!/bin/sh
# The option lists of the manual pages and of the documents are those the
# programs make from their own definitions (scripts/options.sh --check).
#   tests/scripts/option_tables.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"
[ -z "${SPLASH_EMULATOR:-}" ] || skip "the programs of a cross build are not run here"
exec "$2/scripts/options.sh" --check "$1"
