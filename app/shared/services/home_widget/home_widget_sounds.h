#pragma once
// HomeWidgetSounds: each widget term's cached pronunciation copied into the shared sounds
// folder as "s_<hash of the source path>.mp3", four terms at a time (each may fetch its
// pronunciation from the backend).
#include "shared/services/home_widget/home_widget_word.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

namespace HomeWidgetSounds {
inline constexpr std::size_t kGroupSize = 4;
// The cached pronunciation file of a term id, or none.
using Lookup = std::function<QCoro::Task<std::optional<QString>>(std::int64_t termId)>;

QString fileNameOf(const QString& sourcePath);
// Map from term id to the absolute path of its sound file.
QCoro::Task<QMap<std::int64_t, QString>> sync(std::vector<HomeWidgetWord> words, QString folder, Lookup lookup);
}  // namespace HomeWidgetSounds

}  // namespace tavirol
