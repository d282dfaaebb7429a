#!/bin/sh
# The option lists of the manual pages and of the documents are those the
# programs make from their own definitions (scripts/options.sh --check).
#   tests/scripts/option_tables.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
if [ -n "${SPLASH_EMULATOR:-}" ]; then
    echo "SKIP: the programs of a cross build are not run here" >&2
    exit 77
fi
exec "$2/scripts/options.sh" --check "$1"
