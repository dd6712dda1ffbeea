#pragma once
// The orders of the recordings list (RecordingsSortBy) and of the term picker of a new
// recording (AudioWordsSortBy), in their declared order; neither is stored. Their text
// forms are the type's name, "." and the value's name.
#include "base/time/instant.h"
#include "shared/models/recording.h"
#include "shared/models/word_isar.h"

#include <QString>
#include <memory>
#include <vector>

namespace tavirol {

enum class RecordingsSortBy { alphabeticallyAtoZ, alphabeticallyZtoA, createDateAsc, createDateDesc };

namespace RecordingsSortBys {
QString name(RecordingsSortBy s);
QString toString(RecordingsSortBy s);  // "RecordingsSortBy.<name>"
// The next order, after the last the first.
RecordingsSortBy next(RecordingsSortBy s);
// A sorted copy: by name in UTF-16 code-unit order (so "Zebra" comes before "apple"), or
// by creation time. Of two recordings compared by time, when the one that would come
// first has no time they count as equal; when only the other has none, it counts as `now`.
// Equal keys keep no promised order.
std::vector<Recording> sortAudioRecordings(RecordingsSortBy s, std::vector<Recording> recordings, Instant now);
}  // namespace RecordingsSortBys

enum class AudioWordsSortBy { alphabeticallyAtoZ, alphabeticallyZtoA, selectedFirst };

namespace AudioWordsSortBys {
QString name(AudioWordsSortBy s);
QString toString(AudioWordsSortBy s);  // "AudioWordsSortBy.<name>"
AudioWordsSortBy next(AudioWordsSortBy s);
// The terms to show in the order, as a new list: by display text in UTF-16 code-unit order
// up or down, or the picked term objects first. Equal keys keep no promised order.
std::vector<std::shared_ptr<WordIsar>> audioWordSort(AudioWordsSortBy s, const std::vector<std::shared_ptr<WordIsar>>& shown,
                                                     const std::vector<std::shared_ptr<WordIsar>>& picked);
}  // namespace AudioWordsSortBys

}  // namespace tavirol
