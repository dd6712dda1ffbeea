#pragma once
// A photo picker for tests: answers a scripted path, nothing (the user backed out) or a
// platform failure, and records every request. With `hold` set, a pick waits until
// release() is called.
#include "platform/photo_picker.h"

#include <QCoroSignal>
#include <QTimer>
#include <vector>

namespace tavirol::test {

class FakePhotoPicker final : public PhotoPicker {
public:
    struct Call {
        PhotoSource source;
        int maxWidth;
        int maxHeight;
    };
    std::optional<QString> path;          // the answer; none: the user backed out
    std::optional<QString> failWithCode;  // when set, a PhotoPickerError with this code
    bool hold = false;
    std::vector<Call> calls;

    void release() { gate_.start(0); }

    QCoro::Task<std::optional<QString>> pickImage(PhotoSource source, int maxWidth, int maxHeight) override {
        calls.push_back({source, maxWidth, maxHeight});
        if (hold) {
            gate_.setSingleShot(true);
            co_await qCoro(&gate_, &QTimer::timeout);
        }
        if (failWithCode) throw PhotoPickerError(*failWithCode, QStringLiteral("picker failed"));
        co_return std::optional<QString>(path);  // a copy: the member stays for the next pick
    }

private:
    QTimer gate_;
};

}  // namespace tavirol::test
