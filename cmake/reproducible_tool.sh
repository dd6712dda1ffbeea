#!/bin/sh
# Runs a code-generating tool of the QML module so that what it writes depends only on what
# it reads: a fixed hash seed and no address randomisation (qmlcachegen orders some of its
# declarations by hash and by address), and fixed file times in resources (rcc). Where the
# system refuses to turn randomisation off, the tool runs as it is. qmlcachegen's register
# declarations still follow heap addresses, which move with the folder's path, so they are
# put in a fixed order afterwards: a clone of one commit in any folder then generates the
# same sources, and the compiler cache filled by one serves the next.
export QT_HASH_SEED=0
export SOURCE_DATE_EPOCH=0
here=$(dirname "$0")
run() {
    if setarch -R true 2>/dev/null; then
        setarch -R "$@"
    else
        "$@"
    fi
}
case "$1" in
*/qmlcachegen) ;;
*)
    run "$@"
    exit $?
    ;;
esac
run "$@" || exit $?
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
case "$out" in
*.cpp)
    LC_ALL=C awk -f "$here/qmlcachegen_sort_declarations.awk" "$out" > "$out.sorted" && mv "$out.sorted" "$out"
    ;;
esac
