#pragma once
// Helpers on sequences, lists and sets: IterableExt, ListX, SetX and WidgetListX. They
// work on any container with begin()/end() (std::vector, QList, ...).
#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavirol {

namespace IterableExt {

// The first element that passes the test; none when none does or the test throws.
template <class Range, class Pred>
auto firstWhereOrNull(const Range& range, Pred&& test) -> std::optional<std::decay_t<decltype(*std::begin(range))>> {
    try {
        for (const auto& e : range) {
            if (test(e)) return e;
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The first element that passes the test, as an option; a throwing test propagates.
template <class Range, class Pred>
auto firstWhereOption(const Range& range, Pred&& test) -> std::optional<std::decay_t<decltype(*std::begin(range))>> {
    for (const auto& e : range) {
        if (test(e)) return e;
    }
    return std::nullopt;
}

// A left fold whose combining operation also gets the element's index. A change of the
// list's length during the fold throws std::logic_error.
template <class List, class T, class Combine>
T foldWithIndex(const List& list, T initial, Combine&& combine) {
    const auto length = std::size(list);
    T value = std::move(initial);
    for (std::size_t i = 0; i < std::size(list); ++i) {
        value = combine(std::move(value), list[i], i);
        if (std::size(list) != length) throw std::logic_error("list length changed during foldWithIndex");
    }
    return value;
}

}  // namespace IterableExt

namespace ListX {

// The mapping applied to each element and its index, in order.
template <class List, class Map>
auto mapWithIndex(const List& list, Map&& map) {
    using R = std::decay_t<decltype(map(*std::begin(list), std::size_t{}))>;
    std::vector<R> out;
    out.reserve(std::size(list));
    std::size_t i = 0;
    for (const auto& e : list) out.push_back(map(e, i++));
    return out;
}

// Removes the first element equal to the value, or appends the value.
template <class List, class T>
void toggle(List& list, const T& value) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it); else list.push_back(value);
}

}  // namespace ListX

namespace SetX {

// Removes the value when present, else adds it.
template <class Set, class T>
void toggle(Set& set, const T& value) {
    const auto it = set.find(value);
    if (it != set.end()) set.erase(it); else set.insert(value);
}

}  // namespace SetX

namespace WidgetListX {

// The elements with the one separator between each two neighbours.
template <class List, class T>
List withSeparator(const List& list, const T& separator) {
    List out;
    bool first = true;
    for (const auto& e : list) {
        if (!first) out.push_back(separator);
        out.push_back(e);
        first = false;
    }
    return out;
}

}  // namespace WidgetListX

}  // namespace tavirol
