#!/bin/sh
# The layers point one way: platform/ <- screen/ <- imagefiles/ <- game/ <- tools/.
# A file may include files of its own layer or of lower ones; tests/ and bench/
# may include anything. No chain of includes may come back to where it began.
# Called as: include_layers.sh BUILD_DIR SOURCE_DIR
set -u
src="$2"
cd "$src" || { echo "FAIL: no source folder $src"; exit 1; }
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

files=$(find platform screen imagefiles game tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ -z "$files" ]; then
    echo "FAIL: no sources found under $src"; exit 1
fi

# One line per quoted include: "file target", the target as a path from the
# top folder (a bare name is looked up beside the file; one that is not there
# is generated and belongs to the file's own layer).
for f in $files; do
    dir=$(dirname "$f")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | while read -r target; do
        case "$target" in
            */*) echo "$f $target" ;;
            *) [ -e "$dir/$target" ] && echo "$f $dir/$target" ;;
        esac
    done
done >"$edges"

# Each file's layer from its top folder; tests/ and bench/ stand above all.
awk '
function rank(path,   top) {
    top = path; sub(/\/.*/, "", top)
    if (top == "platform") return 1
    if (top == "screen") return 2
    if (top == "imagefiles") return 3
    if (top == "game") return 4
    if (top == "tools") return 5
    if (top == "tests" || top == "bench") return 6
    return 0
}
{
    if (rank($2) == 0) { print "FAIL: " $1 " includes " $2 ", which is in no folder of the project"; bad++ }
    else if (rank($2) > rank($1)) { print "FAIL: " $1 " includes " $2 ", a file of a higher layer"; bad++ }
}
END { exit bad > 0 }' "$edges"
layers=$?

# tsort refuses a graph with a loop and names the files in it.
if ! tsort <"$edges" >/dev/null 2>"$edges.loop"; then
    echo "FAIL: the includes run in a circle:"; sed 's/^tsort: \(-: \)\{0,1\}//' "$edges.loop"
    rm -f "$edges.loop"
    exit 1
fi
rm -f "$edges.loop"
exit $layers
