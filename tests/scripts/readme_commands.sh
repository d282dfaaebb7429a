#!/bin/sh
# The README's commands and those of the manual (docs/*.md, in the order the
# README links them; a page it does not link fails), run as a new user would:
# in a scratch copy of the clone whose build/ is the build given here, every
# command of their code blocks that starts with build/, scripts/, cd or a
# program's name, from the top of the copy, in that order. A command fails
# the test when it exits with another code than the block says (0 unless the
# block follows "<!-- exit N -->"), when a command written after "$ " prints
# other lines than the page shows (a line ending in "…" shows only its start; the home
# folder is /home/me), or when it leaves the clone dirty: a tracked file
# changed, or a new file it did not name. A block that follows
# "<!-- not run: REASON -->" is not run. The pictures the pages show from
# docs/ must be made by a command that is run (so they come out as committed)
# or be named in a block that is not run, and every link between the pages
# must lead to a file and a heading that are there.
#   tests/scripts/readme_commands.sh BUILD_DIR SOURCE_DIR
# Exit 0 pass, 1 fail, 77 skip.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)

say() { printf "%s\n" "$*" >&2; }
# shellcheck source=tests/scripts/lib.sh
. "$(dirname "$0")/lib.sh"

[ -z "${SPLASH_EMULATOR:-}" ] || skip "the README's commands are run on the build machine only"
command -v git >/dev/null 2>&1 || skip "git is not installed"
git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1 || skip "$SOURCE is not a git clone"
for program in splash-headless splash-atlas png2scx mkdata extcalc; do
    [ -x "$BUILD/$program" ] || skip "$BUILD/$program was not built"
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CLONE=$WORK/clone
mkdir "$CLONE"

# The files of the clone as they are now (committed or not), in a repository
# of their own, so that git status tells what the commands changed. Files git
# does not know are left out: what the README's commands left in the clone
# when run there before would be taken for the tree's own.
(cd "$SOURCE" && git ls-files -z --cached) |
    (cd "$SOURCE" && xargs -0 sh -c 'for f; do [ -f "$f" ] && printf "%s\n" "$f"; done' sh) >"$WORK/files"
tar -C "$SOURCE" -cf - -T "$WORK/files" | tar -C "$CLONE" -xf - || fail "cannot copy the clone"
git_clone() { git -C "$CLONE" -c user.name=readme -c user.email=readme@localhost "$@"; }
git_clone init -q && git_clone add -A && git_clone commit -qm copy || fail "cannot make the scratch repository"
ln -s "$BUILD" "$CLONE/build"
echo /build >>"$CLONE/.git/info/exclude"
git_clone status --porcelain --untracked-files=all >"$WORK/status.before"

# The README, then the manual's pages as it links them.
PAGES="README.md $(sed -n 's/.*](\(docs\/[a-z0-9-]*\.md\)[)#].*/\1/p' "$CLONE/README.md" | awk '!seen[$0]++' | tr '\n' ' ')"
for page in "$CLONE"/docs/*.md; do
    [ -f "$page" ] || continue
    case " $PAGES " in
    *" docs/${page##*/} "*) ;;
    *) fail "the README links no docs/${page##*/}" ;;
    esac
done

# (The pages' names hold no blank: $PAGES is split into them on purpose.)
# One record a line: "B<TAB>exit code or 'skip: reason'" opens a block,
# "C<TAB>command" (continued lines joined), "P<TAB>command" a command after "$ ",
# "O<TAB>line" a line the README shows it print.
# shellcheck disable=SC2086
(cd "$CLONE" && awk '
FNR == 1 { fenced = 0; indented = 0; blank = 1; pending = ""; cont = "" }
function flush_marker() { mark = pending; pending = "" }
function open_block() { flush_marker(); printf "B\t%s\n", (mark == "" ? "0" : mark) }
function line_of(text, prompt) {
    if (cont != "") { text = cont " " text; cont = "" }
    if (text ~ /\\$/) { sub(/[ ]*\\$/, "", text); cont = text; return }
    printf "%s\t%s\n", (prompt ? "P" : "C"), text
}
function code_line(text) {
    if (text ~ /^\$ /) { sub(/^\$ /, "", text); shown = 1; line_of(text, 1); return }
    if (shown && cont == "") { printf "O\t%s\n", text; return }
    line_of(text, 0)
}
/^<!-- not run: .* -->$/ { pending = $0; sub(/^<!-- not run: /, "skip: ", pending); sub(/ -->$/, "", pending); next }
/^<!-- exit [0-9]+ -->$/ { pending = $3; next }
/^```/ {
    if (!fenced) { fenced = 1; shown = 0; cont = ""; open_block() } else fenced = 0
    next
}
fenced { code_line($0); next }
/^    / && (blank || indented) {
    if (!indented) { indented = 1; shown = 0; cont = ""; open_block() }
    text = $0; sub(/^    /, "", text); code_line(text); blank = 0; next
}
/^$/ { blank = 1; next }
{ indented = 0; blank = 0; if ($0 !~ /^<!--/) pending = "" }
' $PAGES) >"$WORK/commands"
[ -s "$WORK/commands" ] || fail "no code blocks found in $PAGES"

PROGRAMS="splash splash-headless splash-atlas png2scx mkdata extcalc"
runs() {
    case "$1" in build/* | scripts/* | "cd "*) return 0 ;; esac
    first=${1%% *}
    for p in $PROGRAMS; do [ "$first" = "$p" ] && return 0; done
    return 1
}

mkdir -p "$WORK/home/me/pictures"
HOME_SHOWN=/home/me
failures=0
ran=0
expect=0
block=0
: >"$WORK/run.log"
: >"$WORK/made"
: >"$WORK/unrun"
check_output() {
    [ -f "$WORK/shown" ] || return 0
    if [ -n "$LAST" ]; then
        # As a terminal shows it: the game ends its report lines with CR LF, as DOS did.
        tr -d "\r" <"$WORK/out" | sed "s|$WORK/home/me|$HOME_SHOWN|g" >"$WORK/actual"
        if ! awk 'NR == FNR { want[++n] = $0; next }
            { got[++m] = $0 }
            END {
                if (n != m) exit 1
                for (i = 1; i <= n; i++) {
                    w = want[i]
                    if (w ~ /…$/) { w = substr(w, 1, length(w) - length("…")); if (index(got[i], w) != 1) exit 1 }
                    else if (w != got[i]) exit 1
                }
            }' "$WORK/shown" "$WORK/actual"; then
            say "FAIL: '$LAST' printed other lines than the README shows:"
            diff "$WORK/shown" "$WORK/actual" >&2
            failures=$((failures + 1))
        fi
    fi
    rm -f "$WORK/shown"
}

LAST=
while IFS= read -r record; do
    kind=${record%%"	"*}
    text=${record#*"	"}
    case "$kind" in
    B)
        check_output
        LAST=
        block=$((block + 1))
        expect=$text
        ;;
    O)
        [ -n "$LAST" ] && printf '%s\n' "$text" >>"$WORK/shown"
        ;;
    C | P)
        check_output
        LAST=
        case "$expect" in
        skip:*)
            printf '%s\n' "$text" >>"$WORK/unrun"
            printf "not run (%s): %s\n" "$expect" "$text" >>"$WORK/run.log"
            continue
            ;;
        esac
        runs "$text" || {
            printf "not a command of the clone: %s\n" "$text" >>"$WORK/run.log"
            continue
        }
        ran=$((ran + 1))
        printf "run: %s\n" "$text" >>"$WORK/run.log"
        (cd "$CLONE" && HOME=$WORK/home/me sh -c "$text") >"$WORK/out" 2>&1 </dev/null
        code=$?
        if [ "$code" != "$expect" ]; then
            say "FAIL: '$text' exited with $code, the README expects $expect:"
            tail -5 "$WORK/out" >&2
            failures=$((failures + 1))
        fi
        [ "$kind" = P ] && { LAST=$text; : >"$WORK/shown"; }
        printf '%s\n' "$text" >>"$WORK/made"
        # A shot the README fires with a trace lands in the water.
        case "$text" in
        *splash-headless*--keys*--trace*)
            trace=$(printf '%s\n' "$text" | sed -n 's/.*--trace \([^ -][^ ]*\).*/\1/p')
            if [ -n "$trace" ] && [ -f "$CLONE/$trace" ] && command -v python3 >/dev/null 2>&1 &&
                ! python3 "$SOURCE/tests/golden/facts.py" "$CLONE/$trace" --expect splash >/dev/null 2>&1; then
                say "FAIL: '$text': no shot of it splashes into the water"
                failures=$((failures + 1))
            fi
            ;;
        esac
        # Nothing tracked changes; a new file is one the command named.
        git_clone status --porcelain --untracked-files=all >"$WORK/status"
        grep -v '^??' "$WORK/status" | grep -v -x -F -f "$WORK/status.before" >"$WORK/changed"
        if [ -s "$WORK/changed" ]; then
            say "FAIL: '$text' changed files of the clone:"
            cat "$WORK/changed" >&2
            failures=$((failures + 1))
        fi
        grep '^??' "$WORK/status" | grep -v -x -F -f "$WORK/status.before" | sed 's/^?? //' >"$WORK/new"
        while IFS= read -r new; do
            named=
            for word in $text; do
                word=${word%/}
                case "$new" in "$word" | "$word"/*) named=1 ;; esac
            done
            if [ -z "$named" ]; then
                say "FAIL: '$text' left $new in the clone, which it does not name"
                failures=$((failures + 1))
            fi
        done <"$WORK/new"
        cp "$WORK/status" "$WORK/status.before"
        ;;
    esac
done <"$WORK/commands"
check_output

# The pictures shown from docs/ are remade by the run (and came out as
# committed: the status checks above), or their command is one not run.
pictures=$(cd "$CLONE" && for page in $PAGES; do
    case $page in
    docs/*) sed -n 's/.*](\([^):/]*\.png\)).*/docs\/\1/p' "$page" ;;
    *) sed -n 's/.*](\(docs\/[^)]*\.png\)).*/\1/p' "$page" ;;
    esac
done)
for picture in $pictures; do
    if ! grep -q -F "$picture" "$WORK/made" && ! grep -q -F "$picture" "$WORK/unrun"; then
        say "FAIL: no command of the README makes $picture"
        failures=$((failures + 1))
    fi
done

# Every link between the pages reaches a file of the clone, and one of its
# headings where it names one (as GitHub makes their anchors).
: >"$WORK/links"
for page in $PAGES; do
    dir=$(dirname "$page")
    grep -o '](\([^)]*\))' "$CLONE/$page" | sed 's/^](//; s/)$//' | while IFS= read -r link; do
        case $link in http:* | https:* | mailto:*) continue ;; esac
        file=${link%%#*}
        target=$page
        [ -n "$file" ] && target=$dir/$file
        if [ ! -e "$CLONE/$target" ]; then
            echo "$page links $link, which is not in the clone" >>"$WORK/links"
            continue
        fi
        case $link in *"#"*) ;; *) continue ;; esac
        sed -n 's/^#\{1,6\} //p' "$CLONE/$target" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g' |
            grep -q -x -F -- "${link#*#}" || echo "$page links $link, a heading $target lacks" >>"$WORK/links"
    done
done
if [ -s "$WORK/links" ]; then
    say "FAIL: links that lead nowhere:"
    cat "$WORK/links" >&2
    failures=$((failures + 1))
fi

# The recording shown names the default data files by their hashes.
# shellcheck disable=SC2086
(cd "$CLONE" && sed -n 's/^    data \([^ ]*\) \([0-9a-f]*\)…$/\1 \2/p' $PAGES) >"$WORK/hashes"
[ -s "$WORK/hashes" ] || fail "the README's recording names no data file's hash"
while read -r name start; do
    hash=$(sha256sum "$CLONE/data/$name" | cut -d' ' -f1)
    case "$hash" in
    "$start"*) ;;
    *)
        say "FAIL: the README's recording gives data/$name the hash $start…, but it is $hash"
        failures=$((failures + 1))
        ;;
    esac
done <"$WORK/hashes"

[ "$ran" -gt 0 ] || fail "no command of the README was run"
[ "$failures" -eq 0 ] || {
    echo "commands:" >&2
    cat "$WORK/run.log" >&2
    exit 1
}
cat "$WORK/run.log"
exit 0
