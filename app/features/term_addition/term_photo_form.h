#pragma once
// The photo part of the add-term form: the photo button and its source sheet, the reading
// box, the notices of a photo that gave nothing, and what the words of a photo do. One
// written word fills the text field, several open the photo word list; the things of an
// object photo fill the field with the first, offer the others beside it and can give the
// term the photo as its own picture.
#include "base/time/instant.h"
#include "features/term_addition/photo_list_screen.h"
#include "features/term_addition/term_addition_screen_model.h"
#include "features/term_addition/term_photo_words.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// The words of the last photo that showed things.
struct TermAdditionPhotoThings {
    std::vector<PhotoWord> words;
    Instant takenAt;
    std::optional<QString> pictureFile;  // the kept copy, once written
    std::optional<QString> usedFor;      // the word the photo is to be the picture of

    // The word whose lower-cased text is the lower-cased trimmed text; none for "".
    std::optional<PhotoWord> match(const QString& text) const;
    bool isUsedFor(const PhotoWord& word) const;
};

// How the form keeps the copy of an object photo; WordPicturesService::keepOnPhone by
// default.
struct PhotoKeeper {
    std::function<std::optional<QString>(const QByteArray&)> keep;
};
extern const Pod<PhotoKeeper> photoKeeperPod;

class TermAdditionPhotoFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavirol::TermAdditionScreenModel* screen READ screen WRITE setScreen NOTIFY changed)
    Q_PROPERTY(tavirol::TermPhotoWordsController* photo READ photo CONSTANT)
    // Photo reading is offered (the remote switch).
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
    // The notice's title key while the text field is empty; "" for none.
    Q_PROPERTY(QString noticeKey READ noticeKey NOTIFY changed)
    Q_PROPERTY(bool noticeOpensSettings READ noticeOpensSettings NOTIFY changed)
    // The other words of the object photo while the field holds one of them.
    Q_PROPERTY(QStringList alsoWords READ alsoWords NOTIFY changed)
    Q_PROPERTY(bool showOwnPhotoSwitch READ showOwnPhotoSwitch NOTIFY changed)
    Q_PROPERTY(bool ownPhotoOn READ ownPhotoOn NOTIFY changed)
public:
    explicit TermAdditionPhotoFormModel(QObject* parent = nullptr);
    ~TermAdditionPhotoFormModel() override;

    TermAdditionScreenModel* screen() const { return screen_; }
    void setScreen(TermAdditionScreenModel* screen);
    TermPhotoWordsController* photo() const { return photo_; }
    bool enabled() const { return enabled_; }
    QString noticeKey() const;
    bool noticeOpensSettings() const;
    QStringList alsoWords() const;
    bool showOwnPhotoSwitch() const;
    bool ownPhotoOn() const;
    const std::optional<TermAdditionPhotoThings>& photoThings() const { return things_; }
    bool photoReversed() const { return reversed_; }

    // Starts a photo: without a source ("") the source sheet asks for one.
    Q_INVOKABLE void startPhoto(const QString& source = {});
    QCoro::Task<void> start(std::optional<PhotoSource> source);
    Q_INVOKABLE void cancel() { photo_->cancel(); }
    Q_INVOKABLE void pickAlso(const QString& text);
    Q_INVOKABLE void setOwnPhoto(bool on);
    Q_INVOKABLE void openSettings();
    // Forgets the last photo's words and picture: dictated words replace what it offered.
    Q_INVOKABLE void dropPhotoThings();

    // How the form asks for a source and opens the photo word list; tests replace them.
    std::function<QCoro::Task<std::optional<PhotoSource>>()> askSource;
    std::function<QCoro::Task<std::optional<TermAdditionPhotoListOutcome>>(PhotoListPageParams)> openList;

signals:
    void changed();
    // A source was chosen: the form cancels a running dictation.
    void photoStarting();
    // The text field loses the focus (the keyboard closes).
    void focusOutRequested();

private:
    TermAdditionStateNotifier* addState() const;
    void onPhotoState();
    QCoro::Task<void> usePhoto(TermPhotoWordsState state);
    void fillBox(const PhotoWord& word);
    void updateOwnPhoto();
    void onFieldText();

    // The screen is a sibling in the same QML component and may be destroyed first.
    QPointer<TermAdditionScreenModel> screen_;
    TermPhotoWordsController* photo_ = nullptr;
    bool enabled_ = true;
    bool reversed_ = false;
    std::optional<TermAdditionPhotoThings> things_;
    // The text last seen in the field and the term information at that moment.
    QString lastText_;
    std::optional<TermInformation> informationAtLastText_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    DevLogger log_{QStringLiteral("TermPhotoWords")};
};

// The photo source sheet's answer as the form reads it ("camera" / "library").
std::optional<PhotoSource> photoSourceFrom(const QVariant& value);

}  // namespace tavirol
