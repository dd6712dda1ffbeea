#pragma once
// The own-picture sheet of one saved term: take a photo, choose one from the library, or
// (when the term has an own picture) go back to the dictionary picture. The picture work
// is the own-picture service's; the sheet turns its outcome into one toast, reloads the
// deck and closes. A cancelled choice leaves the sheet open and usable.
#include "base/di/pod.h"
#include "platform/photo_picker.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/services/word_pictures/word_picture_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

// What the sheet needs of the term store and the sync; by default the deck of
// WordsService, remote configuration and the sync service's user.
class WordPictureSheetPorts {
public:
    virtual ~WordPictureSheetPorts() = default;
    virtual WordRef findTerm(std::int64_t id) const = 0;
    virtual QCoro::Task<void> reloadDeck() = 0;
    virtual bool isWordsSyncEnabled() const = 0;
    virtual std::optional<QString> syncUserId() const = 0;
};

extern const Pod<WordPictureSheetPorts> wordPictureSheetPortsPod;

// The toast after a choice: its kind ("success", "info", "error") and text key; none for
// `cancelled`. `accountUser` is whether the sync service has a user, whatever the remote
// switch says.
struct WordPictureToast {
    QString kind;
    QString key;
    bool operator==(const WordPictureToast&) const = default;
};
std::optional<WordPictureToast> wordPictureToastFor(WordPictureOutcome outcome, bool accountUser);

class WordPictureSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double termId READ termIdValue WRITE setTermIdValue NOTIFY changed)
    Q_PROPERTY(int sheetKey MEMBER sheetKey_ NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasOwnPicture READ hasOwnPicture NOTIFY changed)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY changed)
public:
    static inline const QString kSheetUrl = QStringLiteral("qrc:/Tavirol/features/word_picture/WordPictureSheet.qml");

    explicit WordPictureSheetModel(QObject* parent = nullptr);
    ~WordPictureSheetModel() override;

    // Opens the sheet for a saved term under the modal name "wordPicture"; gives its key.
    static int open(std::int64_t termId);

    double termIdValue() const { return static_cast<double>(termId_); }
    void setTermIdValue(double id);
    bool busy() const { return busy_; }
    bool hasOwnPicture() const;
    // "word_picture.use_tavirol" with a dictionary picture, else "word_picture.remove".
    QString resetLabel() const;

    Q_INVOKABLE void takePhoto() { choose(PhotoSource::camera); }
    Q_INVOKABLE void choosePhoto() { choose(PhotoSource::library); }
    Q_INVOKABLE void useTavirolPicture();

    QCoro::Task<void> chooseAsync(PhotoSource source);
    QCoro::Task<void> resetAsync();

signals:
    void changed();

private:
    void choose(PhotoSource source);
    // Reloads the deck and closes the sheet when it is still shown.
    static QCoro::Task<void> finish(int sheetKey);
    void setBusy(bool busy);

    qint64 termId_ = -1;
    WordRef term_;
    int sheetKey_ = 0;
    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
