#pragma once
// FilePicker: the system's chooser of one document. The desktop asks a chooser page that
// lists the folders and the files with the wanted suffixes; tests put a scripted fake here.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavirol {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The path of one file whose suffix (lower case, without the dot) is one of `suffixes`,
    // or none when the user backed out.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList suffixes) = 0;
};

class DesktopFilePicker final : public FilePicker {
public:
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QStringList suffixes)>;
    explicit DesktopFilePicker(Chooser chooser) : chooser_(std::move(chooser)) {}
    QCoro::Task<std::optional<QString>> pickFile(QStringList suffixes) override;

private:
    Chooser chooser_;
};

extern const Pod<FilePicker> filePickerPod;

}  // namespace tavirol
