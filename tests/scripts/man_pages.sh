#!/bin/sh
# The manual pages against the programs: every program an install puts in
# place has a page, installed compressed; every long option its --help lists
# is in its page; the pages name this build's data folder and version, and
# render without a warning; each exit code a page names is the one its
# program gives for a case of it (run here), or says why it cannot be made.
#   tests/scripts/man_pages.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
BUILD=$(cd "$1" && pwd)

say() { printf '%s\n' "$*" >&2; }
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

[ -z "${SPLASH_EMULATOR:-}" ] || skip "the programs of a cross build are not run here"
for tool in cmake gzip groff; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
STAGE=$WORK/stage
cmake --install "$BUILD" --prefix "$STAGE" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(tail -5 "$WORK/install.log")"

PREFIX=$(cached "$BUILD" CMAKE_INSTALL_PREFIX)
DATADIR=$(cached "$BUILD" CMAKE_INSTALL_DATADIR)
[ -n "$DATADIR" ] || DATADIR=$(cached "$BUILD" CMAKE_INSTALL_DATAROOTDIR)
[ -n "$DATADIR" ] || DATADIR=share
case "$DATADIR" in /*) ;; *) DATADIR=$PREFIX/$DATADIR ;; esac
DATA=$DATADIR/splash
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD/CMakeCache.txt")

failures=0
complain() {
    say "FAIL: $*"
    failures=$((failures + 1))
}

# Every installed program, wherever it went, has a compressed page.
programs=$(find "$STAGE" -type f -perm -u+x ! -name '*.so*' | sort)
[ -n "$programs" ] || fail "the install holds no program"
for path in $programs; do
    program=$(basename "$path")
    page=$(find "$STAGE" -path "*/man/man[1-8]/$program.[1-8].gz" | head -1)
    if [ -z "$page" ]; then
        complain "$program is installed without a manual page (share/man/manN/$program.N.gz)"
        continue
    fi
    [ -z "$(find "$STAGE" -path "*/man/*/$program.[1-8]")" ] || complain "$program's page is installed uncompressed too"
    gzip -t "$page" || {
        complain "$page is not gzip"
        continue
    }
    gzip -dc "$page" >"$WORK/page"

    # The long options of --help, each in the page as roff writes it (\-\-name).
    "$BUILD/$program" --help >"$WORK/help" 2>&1 || complain "$program --help exited with $?"
    options=$(grep -o -- '--[a-z][a-z0-9-]*' "$WORK/help" | sort -u)
    [ -n "$options" ] || complain "$program --help lists no option"
    for option in $options; do
        # The whole name: --frames is not found in --frames-dir.
        roff=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
        grep -q -E -- "$roff([^a-z0-9\\]|\\[^-]|\$)" "$WORK/page" ||
            complain "$program --help lists $option, which its page lacks"
    done

    head -1 "$WORK/page" | grep -q -F "\"Splash $VERSION\"" || complain "$program's page is not of version $VERSION"
    # The data folder named is this build's, and no other.
    if grep -q 'share/splash' "$WORK/page"; then
        grep -q -F "$DATA" "$WORK/page" || complain "$program's page does not name the data folder $DATA"
        sed 's/\\-/-/g' "$WORK/page" | grep -o '[^ ]*share/splash' | grep '^/' | grep -v -x -F "$DATA" >"$WORK/other" &&
            complain "$program's page names other data folders: $(tr '\n' ' ' <"$WORK/other")"
    fi
    out=$(groff -ww -z -man "$WORK/page" 2>&1) || complain "groff failed on $program's page: $out"
    [ -z "$out" ] || complain "groff warns on $program's page: $out"
done

# ---------------------------------------------------------------- exit codes
# The codes of the page's EXIT STATUS (from docs/playing.md's table), one a line.
# (splash-atlas's page is the Windows manual's alone: the build's own copy.)
page_codes() {
    installed=$(find "$STAGE" -path "*/man/man[1-8]/$1.[1-8].gz" | head -1)
    { if [ -n "$installed" ]; then gzip -dc "$installed"; else cat "$BUILD"/generated/man/"$1".[1-8]; fi; } |
        sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' | sed -n 's/^\.B "\([0-9, \\(en]*\)"$/\1/p' |
        sed 's/\\(en/-/; s/, /\n/g' | sort -u
}

# A data folder with one file replaced: data_with NAME < BYTES.
data_with() {
    rm -rf "$WORK/d"
    mkdir "$WORK/d"
    cp "$SOURCE/data/gfx2.pal" "$SOURCE/data/kanal.scx" "$SOURCE/data/zeiger.scx" "$WORK/d/"
    cat >"$WORK/d/$1"
}
SOURCE=$(cd "$2" && pwd)
H=$BUILD/splash-headless
FULL=""
mknod "$WORK/full" c 1 7 2>/dev/null && FULL=$WORK/full  # a full device of our own (root only)

# expect_code PROGRAM CODE COMMAND...: the command ends with CODE.
ran="" run=""
expect_code() {
    program=$1 code=$2
    shift 2
    "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
    got=$?
    [ "$got" -eq "$code" ] || complain "$program: exit code $got, its page says $code for: $* ($(head -c 200 "$WORK/err"))"
    ran="$ran $program:$code"
    run="$run $program:$code"
}
# not_made PROGRAM CODE WHY: a code of the page that no test here can bring about.
not_made() { ran="$ran $1:$2"; }

expect_code splash-headless 0 "$H" --data "$SOURCE/data" --frames 2
printf 'XXnotapicture' | data_with zeiger.scx
expect_code splash-headless 1 "$H" --data "$WORK/d" --frames 2
expect_code splash-headless 2 "$H" --data "$WORK" --frames 2
expect_code splash-headless 2 "$H" --bogus
not_made splash-headless 3 "a data folder that goes while the game starts"
not_made splash-headless 4 "the program's loader needs files of its own before the game opens any"
if [ "$(id -u)" != 0 ]; then
    data_with kanal.scx </dev/null && cp "$SOURCE/data/kanal.scx" "$WORK/d/" && chmod 000 "$WORK/d/kanal.scx"
    expect_code splash-headless 5 "$H" --data "$WORK/d" --frames 2
else
    not_made splash-headless 5 "root reads any file"
fi
head -c 100 "$SOURCE/data/zeiger.scx" | data_with zeiger.scx
expect_code splash-headless 100 "$H" --data "$WORK/d" --frames 2
for code in $(seq 150 162); do not_made splash-headless "$code" "a failing drive"; done
{ printf 'BM\066\004\0\0\0\0\0\0\066\004\0\0\050\0\0\0\001\0\0\0\0\0\0\0\001\0\010\0'; head -c 1100 /dev/zero; } |
    data_with zeiger.scx
expect_code splash-headless 200 "$H" --data "$WORK/d" --frames 2
{ printf 'RIX3\377\377\377\377\257\0'; head -c 768 /dev/zero; } | data_with kanal.scx
expect_code splash-headless 203 "$H" --data "$WORK/d" --frames 2
not_made splash-headless 205 "no game the physics plays grows a value that large"
expect_code splash-headless 255 "$H" --data "$SOURCE/data" --keys 1:ctrl-break --frames 5
"$BUILD/mkdata" --src "$SOURCE/data/src" --preview "$WORK/in.png" >/dev/null 2>&1
# A signal ends a run at its next frame: 128 + its number.
for signal in HUP:1 INT:2 TERM:15; do
    number=${signal#*:} signal=${signal%:*}
    "$H" --data "$SOURCE/data" --frames 100000 --realtime >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep 0.5
    kill -s "$signal" "$pid"
    wait "$pid"
    got=$?
    want=$((128 + number))
    [ "$got" -eq "$want" ] || complain "splash-headless: exit code $got after SIG$signal, its page says $want"
    ran="$ran splash-headless:$want" run="$run splash-headless:$want"
done

if [ -n "$FULL" ]; then
    expect_code splash-headless 74 "$H" --data "$SOURCE/data" --frames 2 --trace "$FULL"
    expect_code png2scx 74 "$BUILD/png2scx" --palette "$SOURCE/data/gfx2.pal" "$WORK/in.png" "$FULL"
else
    not_made splash-headless 74 "no device node without root"
    not_made png2scx 74 "no device node without root"
fi

if [ -x "$BUILD/png2scx" ]; then
    expect_code png2scx 0 "$BUILD/png2scx" --palette "$SOURCE/data/gfx2.pal" "$WORK/in.png" "$WORK/o.scx"
    for refused in "$WORK/none.png" "$SOURCE/data/gfx2.pal"; do  # unreadable, no PNG
        expect_code png2scx 2 "$BUILD/png2scx" --palette "$SOURCE/data/gfx2.pal" "$refused" "$WORK/o.scx"
    done
    printf 'short' >"$WORK/short.pal"
    expect_code png2scx 2 "$BUILD/png2scx" --palette "$WORK/short.pal" "$WORK/in.png" "$WORK/o.scx"
fi

if [ -x "$BUILD/splash-atlas" ]; then
    A=$BUILD/splash-atlas
    expect_code splash-atlas 0 "$A" --data "$SOURCE/data" --csv "$WORK/atlas.csv"
    expect_code splash-atlas 2 "$A" --bogus
    expect_code splash-atlas 2 "$A" --data "$WORK"
    printf 'XXnotapicture' | data_with zeiger.scx
    expect_code splash-atlas 1 "$A" --data "$WORK/d"
    head -c 100 "$SOURCE/data/zeiger.scx" | data_with zeiger.scx
    expect_code splash-atlas 100 "$A" --data "$WORK/d"
    { printf 'RIX3\377\377\377\377\257\0'; head -c 768 /dev/zero; } | data_with kanal.scx
    expect_code splash-atlas 203 "$A" --data "$WORK/d"
    if [ -n "$FULL" ]; then
        expect_code splash-atlas 74 "$A" --data "$SOURCE/data" --csv "$FULL"
    else
        not_made splash-atlas 74 "no device node without root"
    fi
    # The game's other codes are splash-headless's, run above.
    for code in 3 4 5 $(seq 150 162) 200 205; do not_made splash-atlas "$code" "as splash-headless"; done
fi

if [ -x "$BUILD/splash" ]; then
    expect_code splash 1 env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD/splash" --data "$SOURCE/data"
    expect_code splash 2 "$BUILD/splash" --bogus
    # The rest is the game's, the same as splash-headless's (the window tests run them).
    for code in 0 3 4 5 100 $(seq 150 162) 200 203 205 255 74; do not_made splash "$code" "the window's"; done
fi

for program in splash-headless png2scx splash splash-atlas; do
    [ -x "$BUILD/$program" ] || continue
    for code in $(page_codes "$program"); do
        case "$code" in
        *-*) list=$(seq "${code%-*}" "${code#*-}") ;;
        *) list=$code ;;
        esac
        for c in $list; do
            case " $ran " in
            *" $program:$c "*) ;;
            *) complain "$program's page names exit code $c, which nothing here checks" ;;
            esac
        done
    done
    # And every code checked is one its page names.
    for entry in $ran; do
        [ "${entry%%:*}" = "$program" ] || continue
        c=${entry#*:}
        page_codes "$program" | awk -F- -v c="$c" '($1 == c) || (NF == 2 && c >= $1 && c <= $2) { found = 1 } END { exit !found }' ||
            complain "$program gives exit code $c, which its page does not name"
    done
done

[ "$failures" -eq 0 ] || exit 1
echo "exit codes run:$run"
echo "pages of: $(for p in $programs; do basename "$p"; done | tr '\n' ' ')"
exit 0
