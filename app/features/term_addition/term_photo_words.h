#pragma once
// Reading words from a photo on the add-term screen: TermPhotoWordsController takes a
// picture from the camera or the picture library, shrinks it, has the backend read it and
// ends in one of the states the screen shows (words found, nothing, failed, the daily
// limit, switched off, no permission).
//
// Every photo, cancel and disposal adds one to a generation counter; each step goes on
// after a wait only while its generation is still the current one, so a superseded or
// cancelled reading ends silently.
#include "api/photo_words/photo_words_api.h"
#include "base/di/pod.h"
#include "platform/photo_picker.h"
#include "services/logger/logger_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

enum class TermPhotoWordsStatus { idle, reading, found, nothing, failed, dailyLimit, switchedOff, permissionDenied };
QString toString(TermPhotoWordsStatus status);

struct TermPhotoWordsState {
    TermPhotoWordsStatus status = TermPhotoWordsStatus::idle;
    PhotoWordsKind kind = PhotoWordsKind::none;
    std::vector<PhotoWord> words;
    std::optional<QByteArray> photo;  // the shrunk JPEG, in reading and found

    bool operator==(const TermPhotoWordsState&) const = default;
};

// True when a platform failure's code ends with "_access_denied".
bool isPhotoPermissionRefusal(const QString& code);

// The picker function: a picture from the source, shrunk to a JPEG; none when the user
// backed out. Throws PhotoPickerError for a platform failure.
using PhotoPickFunction = std::function<QCoro::Task<std::optional<QByteArray>>(PhotoSource)>;
// The reader function: the photo, its language, the optional learned language and the
// reader's language.
using PhotoReadFunction =
    std::function<QCoro::Task<PhotoWordsAnswer>(QByteArray, QString, std::optional<QString>, QString)>;
// Reports an outcome: a result text ("words", "things", "nothing", ...) and a word count.
using PhotoOutcomeLogger = std::function<void(const QString& result, int count)>;

// The picker function of the application: the platform picker at most 2560 pixels a side,
// then WordPicturesService's shrinking in a background worker.
QCoro::Task<std::optional<QByteArray>> pickAndShrink(PhotoSource source);

struct PhotoPickerFunction {
    PhotoPickFunction call;
};
struct PhotoReaderFunction {
    PhotoReadFunction call;
};
// Whether photo reading is offered: the remote switch, read once and then kept.
struct TermPhotoWordsEnabled {
    bool value = true;
};
extern const Pod<PhotoPickerFunction> photoPickerProvider;
extern const Pod<PhotoReaderFunction> photoReaderProvider;
extern const Pod<TermPhotoWordsEnabled> termPhotoWordsEnabledProvider;

class TermPhotoWordsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the add-term form")
    Q_PROPERTY(QString status READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool reading READ reading NOTIFY stateChanged)
    // The photo as a data address for a thumbnail; empty without one.
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY stateChanged)
public:
    static constexpr int kPickerMaxSide = 2560;

    // Without functions, those of photoPickerProvider and photoReaderProvider; without a
    // logger, the "add_term_photo" analytics event.
    explicit TermPhotoWordsController(PhotoPickFunction pick = {}, PhotoReadFunction read = {},
                                      PhotoOutcomeLogger logger = {}, QObject* parent = nullptr);
    ~TermPhotoWordsController() override;

    const TermPhotoWordsState& state() const { return state_; }
    int generation() const { return generation_; }

    QCoro::Task<void> takePhoto(PhotoSource source, QString language, std::optional<QString> learningLanguage,
                                QString readerLanguage);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reset();
    void dispose();

    QString statusText() const { return toString(state_.status); }
    bool reading() const { return state_.status == TermPhotoWordsStatus::reading; }
    QString photoUrl() const;

signals:
    void stateChanged();

private:
    void setState(TermPhotoWordsState next);
    void end(TermPhotoWordsState next);
    bool isCurrent(int generation) const { return !disposed_ && generation == generation_; }

    PhotoPickFunction pick_;
    PhotoReadFunction read_;
    PhotoOutcomeLogger logger_;
    TermPhotoWordsState state_;
    int generation_ = 0;
    bool disposed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("TermPhotoWords")};
};

}  // namespace tavirol
