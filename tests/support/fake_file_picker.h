#pragma once
// A document picker for tests: answers a scripted path or nothing (the user backed out) and
// records the suffixes of every request.
#include "platform/file_picker.h"

#include <vector>

namespace tavirol::test {

class FakeFilePicker final : public FilePicker {
public:
    std::optional<QString> path;  // the answer; none: the user backed out
    std::vector<QStringList> calls;

    QCoro::Task<std::optional<QString>> pickFile(QStringList suffixes) override {
        calls.push_back(std::move(suffixes));
        co_return std::optional<QString>(path);
    }
};

}  // namespace tavirol::test
