# Sorts the register declarations that open each function qmlcachegen compiles to C++.
# qmlcachegen emits them in an order that follows heap addresses, which move with the
# folder the sources are in; their order means nothing, so a fixed one lets a clone in
# another folder generate the same sources and hit the compiler cache.
function flush(   i, j, v) {
    for (i = 2; i <= n; i++) { v = buf[i]; j = i - 1; while (j > 0 && buf[j] > v) { buf[j + 1] = buf[j]; j-- } buf[j + 1] = v }
    for (i = 1; i <= n; i++) print buf[i]
    n = 0
}
indecl && /^[A-Za-z_][A-Za-z0-9_:<>,* ]*[ *]r[0-9]+_[0-9]+( = \*static_cast<[^;]*>\(argumentsPtr\[[0-9]+\]\))?;$/ && !/^return / { buf[++n] = $0; next }
{ flush(); indecl = ($0 == "Q_UNUSED(argumentsPtr)"); print }
END { flush() }
