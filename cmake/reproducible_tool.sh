#!/bin/sh
# Runs a code-generating tool of the QML module so that what it writes depends only on what
# it reads: a fixed hash seed and no address randomisation (qmlcachegen orders some of its
# declarations by hash and by address), and fixed file times in resources (rcc). Builds of
# one commit in the same folder then generate the same sources, and the compiler cache
# filled by one serves the next. (qmlcachegen's hashes also cover the paths it reads, so a
# clone in another folder generates other sources.) Where the system refuses to turn
# randomisation off, the tool runs as it is.
export QT_HASH_SEED=0
export SOURCE_DATE_EPOCH=0
if setarch -R true 2>/dev/null; then
    exec setarch -R "$@"
fi
exec "$@"
