#!/bin/sh
# The Windows release zip: exactly the files it should hold, programs that
# carry their version and the manifest's settings, and programs that run
# from an unpacked copy in a folder with a non-ASCII name, finding the data
# beside them; splash-headless.exe refuses a run that nothing would end.
#   tests/scripts/windows_zip.sh ZIP WINDOWS_BUILD SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool missing). WINE names wine64.
set -u
ZIP=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WIN=$(cd "$2" && pwd)
SOURCE=$(cd "$3" && pwd)
WINE=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$WIN/wine}"

. "$(dirname "$0")/xvfb_lib.sh"
need_tools unzip strings Xvfb xdotool cmp timeout
make_work
"${WINESERVER:-/usr/lib/wine/wineserver}" -w
start_xvfb

name=$(basename "$ZIP" .zip)
version=${name#splash-}
version=${version%-windows-x64}
for f in LICENSE.txt MANUAL.txt README.txt gfx2.pal kanal.scx zeiger.scx png2scx.exe splash-atlas.exe \
    splash-headless.exe splash.exe licenses/cli11-copyright.txt licenses/gcc-runtime-copyright.txt \
    licenses/giflib-COPYING.txt licenses/giflib-copyright.txt licenses/libpng1.6-LICENSE.txt \
    licenses/libpng1.6-copyright.txt licenses/libsdl2-LICENSE.txt licenses/libsdl2-copyright.txt \
    licenses/mingw-w64-runtime-copyright.txt licenses/zlib-LICENSE.txt licenses/zlib-copyright.txt; do
    echo "$name/$f"
done | sort >"$WORK/want"
unzip -Z1 "$ZIP" | sort >"$WORK/have" || fail "cannot list $ZIP"
diff "$WORK/want" "$WORK/have" >"$WORK/diff" || fail "the zip's files are not the expected ones:
$(cat "$WORK/diff")"
unzip -p "$ZIP" "$name/LICENSE.txt" | grep -q "The Splash developers" || fail "LICENSE.txt does not name Splash's authors"
unzip -p "$ZIP" "$name/MANUAL.txt" >"$WORK/MANUAL.txt"
"$(dirname "$0")/windows_manual.sh" "$WIN" "$SOURCE" "$WORK/MANUAL.txt" || fail "the zip's MANUAL.txt (above)"

UNPACKED="$WORK/Entpackt-ä"
mkdir -p "$UNPACKED" "$WORK/leer"
(cd "$UNPACKED" && unzip -q "$ZIP") || fail "cannot unpack $ZIP"
HERE="$UNPACKED/$name"
for program in splash splash-headless splash-atlas png2scx; do
    strings -el "$HERE/$program.exe" | grep -qx "$version" || fail "$program.exe carries no version $version"
    (cd "$WORK/leer" && "$WINE" "$HERE/$program.exe" --version >"$WORK/version.out" 2>&1 </dev/null) ||
        fail "$program.exe --version: exit code $?"
    grep -q "^$program (Splash) $version" "$WORK/version.out" || fail "$program.exe --version: $(cat "$WORK/version.out")"
done

# From a folder without data: the files beside the program, the same trace
# as the build's with the source's data named.
(cd "$WORK/leer" && "$WINE" "$HERE/splash-headless.exe" --seed 3 --frames 400 --keys 26:space,35:space \
    --trace "$WORK/Entpackt-ä/unpacked.trace") || fail "the unpacked splash-headless.exe did not run"
"$WINE" "$WIN/splash-headless.exe" --data "$SOURCE/data" --seed 3 --frames 400 --keys 26:space,35:space \
    --trace "$WORK/built.trace" || fail "the built splash-headless.exe did not run"
cmp -s "$WORK/Entpackt-ä/unpacked.trace" "$WORK/built.trace" || fail "the unpacked program gives another trace"

# splash-atlas.exe takes the data by the same rule: the same atlas.
(cd "$WORK/leer" && "$WINE" "$HERE/splash-atlas.exe" --jobs 2 >"$WORK/atlas.unpacked" 2>"$WORK/atlas.err") ||
    fail "the unpacked splash-atlas.exe from another folder: $(cat "$WORK/atlas.err")"
"$WINE" "$WIN/splash-atlas.exe" --data "$SOURCE/data" --jobs 2 >"$WORK/atlas.built" 2>"$WORK/atlas.err" ||
    fail "the built splash-atlas.exe: $(cat "$WORK/atlas.err")"
grep -q "shots:" "$WORK/atlas.built" || fail "splash-atlas.exe said: $(cat "$WORK/atlas.built")"
cmp -s "$WORK/atlas.unpacked" "$WORK/atlas.built" || fail "the unpacked splash-atlas.exe gives another atlas"

# A run that nothing would end: refused with the usage, not run for ever.
(cd "$WORK/leer" && timeout 20 "$WINE" "$HERE/splash-headless.exe" >"$WORK/endless.out" 2>"$WORK/endless.err" </dev/null)
code=$?
[ "$code" = 2 ] || fail "splash-headless.exe with nothing to end it: exit code $code, want 2"
grep -q "nothing would end the run.*(usage: " "$WORK/endless.err" ||
    fail "splash-headless.exe with nothing to end it said: $(cat "$WORK/endless.err")"

# Every program asks for the screen's own pixels and for long paths.
for program in splash splash-headless splash-atlas png2scx; do
    for setting in '<dpiAwareness [^>]*>PerMonitorV2' '<longPathAware [^>]*>true' '<activeCodePage [^>]*>UTF-8'; do
        strings "$HERE/$program.exe" | grep -q -- "$setting" || fail "$program.exe's manifest lacks $setting"
    done
done

# The window, from the same empty folder, until Escape.
(cd "$WORK/leer" && exec "$WINE" "$HERE/splash.exe" --seed 1 >"$WORK/game.out" 2>"$WORK/game.err") &
GAME_PID=$!
i=0
WID=
while [ -z "$WID" ] && [ $i -lt 150 ]; do
    WID=$(xdotool search --onlyvisible --name '^Splash$' 2>/dev/null | head -n 1)
    i=$((i + 1))
    sleep 0.2
done
[ -n "$WID" ] || fail "the unpacked splash.exe opened no window: $(cat "$WORK/game.err")"
sleep 1
xdotool key --window "$WID" Escape 2>/dev/null
wait_game 100
[ "$GAME_CODE" = 0 ] || fail "the unpacked splash.exe: exit code $GAME_CODE ($(cat "$WORK/game.err"))"

echo "PASS: $(basename "$ZIP") holds its $(wc -l <"$WORK/want") entries; its programs run from $UNPACKED"
