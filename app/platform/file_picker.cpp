/*
 * Runs the chooser function it was given and passes its answer on, answering none when there is no
 * chooser.
 */
#include "file_picker.h"

namespace tavirol {

const Pod<FilePicker> filePickerPod;

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QStringList suffixes) {
    if (!chooser_) co_return std::nullopt;
    auto choosing = chooser_(std::move(suffixes));
    co_return co_await choosing;
}

}  // namespace tavirol
