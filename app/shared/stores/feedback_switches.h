#pragma once
// The process-wide switches `soundEffectsOn` and `vibrationOn`: written by the root view
// from the user's preferences, read by the sound-effect player and AppHaptics. Both are on
// until the root view has read the preferences.
#include "base/di/pod.h"

#include <QObject>

namespace tavirol {

class SwitchStore : public QObject {
    Q_OBJECT
public:
    explicit SwitchStore(bool initial = true) : value_(initial) {}
    bool get() const { return value_; }
    void set(bool value) {
        if (value == value_) return;
        value_ = value;
        emit changed(value);
    }

signals:
    void changed(bool value);

private:
    bool value_;
};

extern const Pod<SwitchStore> soundEffectsOnPod;
extern const Pod<SwitchStore> vibrationOnPod;

}  // namespace tavirol
