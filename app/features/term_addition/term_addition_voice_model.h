#pragma once
// The dictation part of the add-term form: whether dictation is offered, the voice box while
// a dictation is active, the notice of how the last one ended, and the glue to the add-term
// state (heard words go into the text field; typing resets dictation; a change of the
// typing language during a dictation starts it again in the new language).
#include "features/term_addition/term_addition_state.h"
#include "features/term_addition/term_voice_input.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class TermAdditionVoiceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool offered READ offered CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString words READ words NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY changed)
    // The flag's locale in the voice box: the dictation's, else the typing language's.
    Q_PROPERTY(QString boxLocale READ boxLocale NOTIFY changed)
    // The notice under an empty text field, when the last dictation ended in one.
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeLocale READ noticeLocale NOTIFY changed)
    Q_PROPERTY(QString noticeAction READ noticeAction NOTIFY changed)
public:
    explicit TermAdditionVoiceModel(QObject* parent = nullptr);

    bool offered() const { return offered_; }
    bool active() const;
    QString status() const;
    QString words() const { return offered_ ? controller_->state().words : QString(); }
    double level() const { return offered_ ? controller_->state().level : 0.0; }
    QString boxLocale() const;
    bool hasNotice() const { return !noticeTitle().isEmpty(); }
    QString noticeTitle() const;
    QString noticeLocale() const;
    QString noticeAction() const;

    TermVoiceInputController* controller() const { return controller_.get(); }

    // The say-it button and the notice's "try again".
    Q_INVOKABLE void startVoiceInput();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void reset();
    // The notice's button: try again, or open the application's page in the system settings.
    Q_INVOKABLE void runNoticeAction();

signals:
    void changed();
    // The heard words went into the text field.
    void wordsEntered(const QString& words);

private:
    void onVoiceState();
    void onAddState();
    void onFieldText();

    std::shared_ptr<TermAdditionStateNotifier> addState_;
    std::shared_ptr<TermVoiceInputController> controller_;
    bool offered_ = false;
    bool typingTranslation_ = false;
};

}  // namespace tavirol
