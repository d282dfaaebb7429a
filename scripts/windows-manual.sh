#!/bin/sh
# The Windows manual, MANUAL.txt of the zip, from the manual pages' one
# source (dist/man, as a build configures them into generated/man): the
# Windows form of every program's page (-rW1: .exe names, the programs'
# folder, message boxes), as plain text without hyphenation, ASCII hyphens
# and minus signs (so that options copied from it work in a console), UTF-8
# with a byte-order mark (Notepad reads it as UTF-8 then) and CR LF.
#   scripts/windows-manual.sh MAN_DIR OUT
set -eu
MAN=$1
OUT=$2
pages="splash.6 splash-headless.1 splash-atlas.1 png2scx.1"
for page in $pages; do
    [ -f "$MAN/$page" ] || { echo "windows-manual.sh: $MAN/$page is missing" >&2; exit 1; }
done
tmp=$OUT.tmp
{
    printf '\357\273\277'
    for page in $pages; do
        groff -ww -man -Tutf8 -rW1 -rHY=0 -P -cbou "$MAN/$page"
    done | sed -e 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g; s/\xe2\x80\x91/-/g; s/$/\r/'
} >"$tmp"
mv "$tmp" "$OUT"
