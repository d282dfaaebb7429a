#!/bin/sh
# Includes point one way: the table below says which folder may include which.
# A file of a folder may include files of that folder and of the folders (or
# single files) its row names; any other include of the project fails, and so
# does a chain of includes that comes back to where it began.
# Called as: include_layers.sh BUILD_DIR SOURCE_DIR
set -u
src="$2"
cd "$src" || { echo "FAIL: no source folder $src"; exit 1; }
edges=$(mktemp)
trap 'rm -f "$edges" "$edges.loop"' EXIT

# folder: what it may include besides itself. A sub-folder (host/sdl) has a row
# of its own; the longest folder that holds a file is its folder.
ALLOW='
files:
platform:     files
arith:        platform/runtime.h
screen:       platform files
imagefiles:   screen platform files
game:         imagefiles screen arith platform files
host:         platform files
host/sdl:     host platform files
host/web:     host platform files
host/null:    host platform files
programs:     game imagefiles screen arith platform host host/sdl host/web files
tools:        game imagefiles screen arith platform host files
tests:        *
bench:        *
'
FOLDERS="files platform arith screen imagefiles game host programs tools tests bench"

# The table is the house: each of its folders is there, and no source lies
# outside them.
for d in $FOLDERS; do
    [ -d "$d" ] || { echo "FAIL: the table names $d/, which is not in the tree"; exit 1; }
done
strays=$(find . -path ./.git -prune -o -path './build*' -prune -o -path ./web/node_modules -prune -o \
    -path ./tests/web/node_modules -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
    sed 's|^\./||' | grep -v -E "^($(echo $FOLDERS | tr ' ' '|'))/")
if [ -n "$strays" ]; then
    echo "FAIL: sources in no folder of the table:"; echo "$strays"; exit 1
fi

files=$(find $FOLDERS -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) | sort)
if [ -z "$files" ]; then
    echo "FAIL: no sources found under $src"; exit 1
fi

# One line per quoted include: "file target", the target as a path from the
# top folder (a bare name is looked up beside the file; one that is not there
# is generated and belongs to the file's own folder).
for f in $files; do
    dir=$(dirname "$f")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | while read -r target; do
        case "$target" in
            */*) echo "$f $target" ;;
            *) [ -e "$dir/$target" ] && echo "$f $dir/$target" ;;
        esac
    done
done >"$edges"

echo "$ALLOW" | awk -v edges="$edges" '
function folder(path,   best, f) {
    best = ""
    for (f in allow) if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best
}
NF > 0 {
    name = $1; sub(/:$/, "", name)
    allow[name] = " " name " "
    for (i = 2; i <= NF; i++) allow[name] = allow[name] $i " "
}
END {
    while ((getline line < edges) > 0) {
        split(line, e, " ")
        from = folder(e[1]); to = folder(e[2])
        if (to == "") { print "FAIL: " e[1] " includes " e[2] ", which is in no folder of the project"; bad++; continue }
        if (allow[from] ~ / \* /) continue
        if (index(allow[from], " " to " ") || index(allow[from], " " e[2] " ")) continue
        print "FAIL: " e[1] " includes " e[2] ": " from "/ may not include " to "/"; bad++
    }
    exit bad > 0
}'
layers=$?

# tsort refuses a graph with a loop and names the files in it.
if ! tsort <"$edges" >/dev/null 2>"$edges.loop"; then
    echo "FAIL: the includes run in a circle:"; sed 's/^tsort: \(-: \)\{0,1\}//' "$edges.loop"
    exit 1
fi
exit $layers
