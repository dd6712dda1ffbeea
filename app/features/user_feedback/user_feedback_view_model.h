#pragma once
// The feedback form's state and its sending: a topic, a message and, when asked, the
// recent log (masked, its last 1000 lines and at most the last 50,000 characters, Base64
// of UTF-8) go to the cloud function "receiveUserFeedback". The state lives as long as the
// application (userFeedbackPod): a success resets it, a failure keeps the input with the
// error. Logs go to "UserFeedbackViewModel".
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavirol {

enum class FeedbackTopic { bug, feature, performance, content, other };

// The topic's translation key ("userFeedback.data.bug", ...).
QString displayNameKey(FeedbackTopic topic);

struct UserFeedbackViewModelState {
    bool isLoading = false;
    FeedbackTopic topic = FeedbackTopic::bug;
    QString message;
    bool attachLogs = false;
    std::optional<QString> error;

    bool isValid() const { return !message.trimmed().isEmpty(); }
    bool canSubmit() const { return isValid() && !isLoading; }
    bool operator==(const UserFeedbackViewModelState&) const = default;
};

// The log as it is sent: masked, the last 1000 lines, the last 50,000 characters, then
// Base64 of its UTF-8 bytes. None for an empty text.
std::optional<QByteArray> prepareFeedbackLog(const QString& logText);

class UserFeedbackViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(int topic READ topicIndex NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool attachLogs READ attachLogs NOTIFY stateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    Q_PROPERTY(QStringList topicKeys READ topicKeys CONSTANT)
    Q_PROPERTY(QString validationError READ validationError NOTIFY validationErrorChanged)
public:
    explicit UserFeedbackViewModel(QObject* parent);
    static UserFeedbackViewModel* create(QQmlEngine*, QJSEngine*);

    const UserFeedbackViewModelState& state() const { return state_; }
    bool isLoading() const { return state_.isLoading; }
    int topicIndex() const { return int(state_.topic); }
    QString message() const { return state_.message; }
    bool attachLogs() const { return state_.attachLogs; }
    QString errorText() const { return state_.error.value_or(QString()); }
    bool canSubmit() const { return state_.canSubmit(); }
    QStringList topicKeys() const;
    QString validationError() const { return validationError_; }

    void setTopic(FeedbackTopic topic);
    Q_INVOKABLE void setTopicIndex(int index);
    Q_INVOKABLE void setMessage(const QString& message);
    Q_INVOKABLE void setAttachLogs(bool attach);
    // True when the feedback was accepted.
    QCoro::Task<bool> submitFeedback();

    // The form's check of the field's text, on submit only: the translated error, or none.
    static std::optional<QString> validateMessage(const QString& text);
    // The form's submit: validates, then sends the trimmed text; closeRequested on success.
    Q_INVOKABLE void submitForm(const QString& text);

    // Opens the feedback form as a sheet of the root navigator.
    Q_INVOKABLE static void openForm();

    // Puts the state in a given form (screen tests).
    void setStateForTest(UserFeedbackViewModelState state);

signals:
    void stateChanged();
    void validationErrorChanged();
    void closeRequested();

private:
    void setState(UserFeedbackViewModelState state);
    std::optional<QString> collectLogs();
    QCoro::Task<void> runSubmitForm(QString text);

    UserFeedbackViewModelState state_;
    QString validationError_;
    DevLogger log_{QStringLiteral("UserFeedbackViewModel")};
};

extern const Pod<UserFeedbackViewModel> userFeedbackPod;

}  // namespace tavirol
