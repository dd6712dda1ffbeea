#pragma once
// HomeWidgetPictures: each distinct picture of the widget's terms as a 240 x 240 PNG with
// transparent rounded corners in the shared pictures folder, named "p_<hash>.png" after its
// source. A file that exists is reused as it is; only `make` creates missing ones.
//
// Sources are read only as network addresses (http, https; one GET, 20 s in all, status 200)
// or as the user's own picture files (WordPictureFiles::localPathOf); any other text is
// refused. Bodies are capped at 10 MB and pictures at 40 megapixels before decoding.
#include "services/logger/logger_service.h"
#include "shared/services/home_widget/home_widget_word.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <vector>

namespace tavirol {

class HomeWidgetPictureError : public AppError {
public:
    using AppError::AppError;
};

namespace HomeWidgetPictures {
inline constexpr int kSide = 240;
inline constexpr int kCornerRadius = 40;
inline constexpr qint64 kMaxBodyBytes = 10LL * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 40LL * 1000 * 1000;
inline constexpr int kDownloadTimeoutMs = 20'000;

QString fileNameOf(const QString& source);
// Map from each source that has a file to the file's absolute path.
QCoro::Task<QMap<QString, QString>> sync(std::vector<HomeWidgetWord> words, QString folder, bool make);
// The widget picture of any encoded picture; throws HomeWidgetPictureError when it cannot
// be decoded or is too large. Runs on the calling thread.
QByteArray pngOf(const QByteArray& encoded);
// The source's bytes (see above); throws on a refused source or a failed read.
QCoro::Task<QByteArray> download(QString source);
}  // namespace HomeWidgetPictures

}  // namespace tavirol
