/*
 * Orders the recordings list by name or creation time, and the term picker's entries by display
 * text or by whether they are picked. Both sorts leave the caller's list untouched: recordings
 * come in as a by-value copy that is sorted in place and returned, while terms come in by
 * reference and the new list shares the same term objects. The next functions walk their enum as a
 * ring, so repeated calls visit each order and return to the start.
 */
#include "shared/models/recordings_sort_by.h"

#include <algorithm>
#include <unordered_set>

namespace tavirol {

namespace RecordingsSortBys {

QString name(RecordingsSortBy s) {
    switch (s) {
        case RecordingsSortBy::alphabeticallyAtoZ: return QStringLiteral("alphabeticallyAtoZ");
        case RecordingsSortBy::alphabeticallyZtoA: return QStringLiteral("alphabeticallyZtoA");
        case RecordingsSortBy::createDateAsc: return QStringLiteral("createDateAsc");
        case RecordingsSortBy::createDateDesc: return QStringLiteral("createDateDesc");
    }
    // Reached only for a number outside the enum; toString then gives the prefix alone.
    return {};
}

QString toString(RecordingsSortBy s) { return QStringLiteral("RecordingsSortBy.") + name(s); }

RecordingsSortBy next(RecordingsSortBy s) {
    switch (s) {
        case RecordingsSortBy::alphabeticallyAtoZ: return RecordingsSortBy::alphabeticallyZtoA;
        case RecordingsSortBy::alphabeticallyZtoA: return RecordingsSortBy::createDateAsc;
        case RecordingsSortBy::createDateAsc: return RecordingsSortBy::createDateDesc;
        case RecordingsSortBy::createDateDesc: return RecordingsSortBy::alphabeticallyAtoZ;
    }
    return RecordingsSortBy::alphabeticallyAtoZ;
}

// `now` comes from the caller and stays fixed for the whole sort, so a recording without a time
// keeps one place in it. With now at 12:00, an untimed recording goes after one made at 10:00 in
// the ascending order and before it in the descending one.
std::vector<Recording> sortAudioRecordings(RecordingsSortBy s, std::vector<Recording> recordings, Instant now) {
    // `first` is the recording that the order puts first when it is the earlier.
    const auto byTime = [now](const Recording& first, const Recording& second) {
        if (!first.createAt) return false;  // the pair counts as equal
        return *first.createAt < second.createAt.value_or(now);
    };
    // A stable sort: its merges stay within the list even for keys that do not order strictly.
    switch (s) {
        case RecordingsSortBy::alphabeticallyAtoZ:
            std::ranges::stable_sort(recordings, [](const Recording& a, const Recording& b) { return a.name < b.name; });
            break;
        case RecordingsSortBy::alphabeticallyZtoA:
            // Swapping the operands, rather than negating the A to Z test, keeps the comparison
            // false both ways for equal names, as a sort needs.
            std::ranges::stable_sort(recordings, [](const Recording& a, const Recording& b) { return b.name < a.name; });
            break;
        case RecordingsSortBy::createDateAsc:
            std::ranges::stable_sort(recordings, [&](const Recording& a, const Recording& b) { return byTime(a, b); });
            break;
        case RecordingsSortBy::createDateDesc:
            // Only the arguments are swapped, so the later recording leads.
            std::ranges::stable_sort(recordings, [&](const Recording& a, const Recording& b) { return byTime(b, a); });
            break;
    }
    return recordings;
}

}  // namespace RecordingsSortBys

namespace AudioWordsSortBys {

QString name(AudioWordsSortBy s) {
    switch (s) {
        case AudioWordsSortBy::alphabeticallyAtoZ: return QStringLiteral("alphabeticallyAtoZ");
        case AudioWordsSortBy::alphabeticallyZtoA: return QStringLiteral("alphabeticallyZtoA");
        case AudioWordsSortBy::selectedFirst: return QStringLiteral("selectedFirst");
    }
    return {};
}

QString toString(AudioWordsSortBy s) { return QStringLiteral("AudioWordsSortBy.") + name(s); }

AudioWordsSortBy next(AudioWordsSortBy s) {
    switch (s) {
        case AudioWordsSortBy::alphabeticallyAtoZ: return AudioWordsSortBy::alphabeticallyZtoA;
        case AudioWordsSortBy::alphabeticallyZtoA: return AudioWordsSortBy::selectedFirst;
        case AudioWordsSortBy::selectedFirst: return AudioWordsSortBy::alphabeticallyAtoZ;
    }
    return AudioWordsSortBy::alphabeticallyAtoZ;
}

std::vector<std::shared_ptr<WordIsar>> audioWordSort(AudioWordsSortBy s, const std::vector<std::shared_ptr<WordIsar>>& shown,
                                                     const std::vector<std::shared_ptr<WordIsar>>& picked) {
    if (s == AudioWordsSortBy::selectedFirst) {
        // Picked terms are matched by address: an equal copy of a picked term held in another
        // object does not count. The pointers are only compared, never followed, so null entries
        // do no harm here.
        const std::unordered_set<const WordIsar*> objects = [&] {
            std::unordered_set<const WordIsar*> out;
            for (const auto& w : picked) out.insert(w.get());
            return out;
        }();
        std::vector<std::shared_ptr<WordIsar>> out = shown;
        // Keeps the shown order inside both groups. Shown A, B, C, D with D and B picked gives B,
        // D, A, C; the order of picking plays no part.
        std::stable_partition(out.begin(), out.end(), [&](const auto& w) { return objects.contains(w.get()); });
        return out;
    }
    // The display texts once per term, then the indexes sorted by them.
    std::vector<QString> keys;
    keys.reserve(shown.size());
    // A null term gets an empty key, so it goes before terms with text on the way up and after
    // them on the way down.
    for (const auto& w : shown) keys.push_back(w ? WordIsarX::displayText(*w) : QString());
    // Sorting indexes keeps keys and terms aligned, since index i names both. Texts "pear",
    // "apple" give the order 1, 0 and so the list apple, pear.
    std::vector<std::size_t> order(shown.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const bool up = s == AudioWordsSortBy::alphabeticallyAtoZ;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = QStringView(keys[a]).compare(QStringView(keys[b]), Qt::CaseSensitive);
        // Equal texts give false in both directions, which std::sort requires of its comparison.
        return up ? c < 0 : c > 0;
    });
    std::vector<std::shared_ptr<WordIsar>> out;
    out.reserve(shown.size());
    for (std::size_t i : order) out.push_back(shown[i]);
    return out;
}

}  // namespace AudioWordsSortBys

}  // namespace tavirol
