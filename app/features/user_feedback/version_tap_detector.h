#pragma once
// Counts taps on the profile's version line: five taps, each within 5 seconds of the one
// before, open the feedback form. A longer gap starts the count again at that tap.
#include "base/time/instant.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

class VersionTapDetector : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit VersionTapDetector(QObject* parent = nullptr) : QObject(parent) {}

    // One tap at `now`; true when it is the fifth (the count then starts again).
    bool tapAt(Instant now);
    // A tap now; opens the feedback form on the fifth.
    Q_INVOKABLE void tap();
    int count() const { return count_; }

private:
    int count_ = 0;
    std::optional<Instant> last_;
};

}  // namespace tavirol
