#pragma once
// The wait until a term falls due: whole days for a day or more (not ticking), else a live
// HH:MM:SS clock that ends once at 00:00:00.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace tavirol {

namespace SpacedRepetitionTime {
// Whole days of the remaining time, rounded towards zero.
std::int64_t wholeDays(double remainingSeconds);
// Whole seconds to count down from: rounded towards zero, 0 for zero or less.
std::int64_t startSeconds(double remainingSeconds);
// "HH:MM:SS", each part at least two digits.
QString clockText(std::int64_t seconds);
}  // namespace SpacedRepetitionTime

class SpacedRepetitionTimeQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SpacedRepetitionTime)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int wholeDays(double remainingSeconds) const {
        return static_cast<int>(SpacedRepetitionTime::wholeDays(remainingSeconds));
    }
    Q_INVOKABLE int startSeconds(double remainingSeconds) const {
        return static_cast<int>(SpacedRepetitionTime::startSeconds(remainingSeconds));
    }
    Q_INVOKABLE QString clockText(double seconds) const {
        return SpacedRepetitionTime::clockText(static_cast<std::int64_t>(seconds));
    }
};

}  // namespace tavirol
