/*
 * Turns the form's input into a cloud call and its outcome into state, toasts and signals. The
 * form's submit checks the text, stores it trimmed and starts a coroutine that sends it and asks
 * for closing on success. Setters and the sending alike change a copy of the state and hand it to
 * one private function, which compares, stores and notifies. The state belongs to the pod's shared
 * object, so it outlasts the form that shows it.
 */
#include "features/user_feedback/user_feedback_view_model.h"

#include "core/navigation/app_navigation.h"
#include "core/navigation/route_name.h"
#include "platform/package_info.h"
#include "platform/toast_presenter.h"
#include "services/firebase/cloud_functions_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/log_file.h"
#include "services/logger/sensitive_encoder.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"

#include <QFile>
#include <QQmlEngine>

namespace tavirol {

// Built without a QObject parent: the shared pointer owns the object, and a parent would delete it
// a second time.
const Pod<UserFeedbackViewModel> userFeedbackPod([] { return std::make_shared<UserFeedbackViewModel>(nullptr); });

namespace {
constexpr int kMaxLogLines = 1000;
constexpr int kMaxLogChars = 50000;
constexpr int kMinMessageLength = 3;

QString feedbackText(const QString& key) { return i18nServicePod().translate(key); }
}  // namespace

QString displayNameKey(FeedbackTopic topic) {
    switch (topic) {
        case FeedbackTopic::bug: return QStringLiteral("userFeedback.data.bug");
        case FeedbackTopic::feature: return QStringLiteral("userFeedback.data.feature");
        case FeedbackTopic::performance: return QStringLiteral("userFeedback.data.performance");
        case FeedbackTopic::content: return QStringLiteral("userFeedback.data.content");
        case FeedbackTopic::other: return QStringLiteral("userFeedback.data.others");
    }
    // Reached only by a value outside the enumerators, for instance one cast from an int; it
    // yields an empty key.
    return {};
}

// Masking comes before both cuts, because a cut could leave half of a sensitive value that the
// masking no longer recognises. With 1200 lines, mid(200) keeps the newest 1000; the character
// limit then trims from the front again, so the first line left may be partial. The limit applies
// before encoding: 50,000 ASCII characters become 66,668 in Base64.
std::optional<QByteArray> prepareFeedbackLog(const QString& logText) {
    if (logText.isEmpty()) return std::nullopt;
    QString text = sanitizeSensitive(logText);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > kMaxLogLines) lines = lines.mid(lines.size() - kMaxLogLines);
    text = lines.join(QLatin1Char('\n'));
    if (text.size() > kMaxLogChars) text = text.right(kMaxLogChars);
    return text.toUtf8().toBase64();
}

UserFeedbackViewModel::UserFeedbackViewModel(QObject* parent) : QObject(parent) {}

UserFeedbackViewModel* UserFeedbackViewModel::create(QQmlEngine*, QJSEngine*) {
    auto* vm = userFeedbackPod.get().get();
    // Without this the QML engine would take ownership of the singleton and delete an object that
    // the pod still holds.
    QQmlEngine::setObjectOwnership(vm, QQmlEngine::CppOwnership);
    return vm;
}

// The order follows the enumerators, so a position in this list equals topicIndex() and is what
// setTopicIndex() accepts. A new topic must be added here at its enum position.
QStringList UserFeedbackViewModel::topicKeys() const {
    QStringList keys;
    for (auto t : {FeedbackTopic::bug, FeedbackTopic::feature, FeedbackTopic::performance, FeedbackTopic::content,
                   FeedbackTopic::other}) {
        keys << displayNameKey(t);
    }
    return keys;
}

// An equal state is dropped without a signal, so setting the same value again does not make
// bindings re-evaluate. One signal serves all the state's properties.
void UserFeedbackViewModel::setState(UserFeedbackViewModelState state) {
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

void UserFeedbackViewModel::setStateForTest(UserFeedbackViewModelState state) { setState(std::move(state)); }

void UserFeedbackViewModel::setTopic(FeedbackTopic topic) {
    auto s = state_;
    s.topic = topic;
    s.error.reset();
    setState(s);
}

void UserFeedbackViewModel::setTopicIndex(int index) {
    // The range check relies on `other` staying the last enumerator: 0 to 4 pass, while -1 or 5
    // leave the state untouched.
    if (index < 0 || index > int(FeedbackTopic::other)) return;
    setTopic(FeedbackTopic(index));
}

void UserFeedbackViewModel::setMessage(const QString& message) {
    auto s = state_;
    s.message = message;
    s.error.reset();
    setState(s);
}

void UserFeedbackViewModel::setAttachLogs(bool attach) {
    auto s = state_;
    s.attachLogs = attach;
    s.error.reset();
    setState(s);
}

// A missing, unreadable or empty file and an exception all give none, so the feedback is then sent
// without logs instead of failing. Base64 is pure ASCII, which makes the Latin-1 conversion
// lossless.
std::optional<QString> UserFeedbackViewModel::collectLogs() {
    try {
        QFile file(logFilePod().getFile());
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
        const auto prepared = prepareFeedbackLog(QString::fromUtf8(file.readAll()));
        if (!prepared) return std::nullopt;
        return QString::fromLatin1(*prepared);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Failed to collect logs: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QCoro::Task<bool> UserFeedbackViewModel::submitFeedback() {
    if (!state_.canSubmit()) {
        log_.warning(QStringLiteral("Cannot submit feedback - form not valid or already loading"));
        co_return false;
    }
    {
        // Loading is set before the first co_await, so a second call made while this one is
        // suspended fails canSubmit() and returns false.
        auto s = state_;
        s.isLoading = true;
        s.error.reset();
        setState(s);
    }
    std::optional<QString> failure;
    try {
        QString platform = QStringLiteral("iOS");
        QString version;
        // The inner try keeps a failed version lookup from stopping the feedback: it goes out with
        // platform "Unknown" and an empty version.
        try {
            version = packageInfoSourcePod().packageInfo().version;
        } catch (const std::exception& e) {
            log_.warning(QStringLiteral("Failed to collect device info: ") + QString::fromUtf8(e.what()));
            platform = QStringLiteral("Unknown");
        }
        const QString topicName = feedbackText(displayNameKey(state_.topic));
        QMap<QString, QString> payload;
        payload.insert(QStringLiteral("topic"), topicName);
        payload.insert(QStringLiteral("message"), state_.message.trimmed());
        payload.insert(QStringLiteral("platform"), platform);
        payload.insert(QStringLiteral("appVersion"), version);
        if (state_.attachLogs) {
            if (auto logs = collectLogs()) payload.insert(QStringLiteral("logs"), *logs);
        }
        log_.info(QStringLiteral("Submitting feedback: ") + topicName);
        auto call = cloudFunctionsServicePod().receiveUserFeedback(payload);
        const bool ok = co_await call;
        if (!ok) failure = QStringLiteral("Failed to submit feedback");
    } catch (const std::exception& e) {
        // A thrown error and a plain false from the call end in the same failure path below; only
        // the text differs.
        failure = QString::fromUtf8(e.what());
    }
    if (failure) {
        log_.error(QStringLiteral("Failed to submit feedback: ") + *failure, *failure);
        // The message is chosen by searching the error text: "Network timeout" gives the network
        // message, "Failed to submit feedback" the unknown one.
        const QString text = failure->contains(QStringLiteral("network"), Qt::CaseInsensitive)
                                 ? feedbackText(QStringLiteral("userFeedback.modal.networkError"))
                                 : feedbackText(QStringLiteral("common.errors.unknown"));
        // Copied again after the wait rather than reusing the earlier copy, so input changed while
        // the call ran is kept along with the error.
        auto s = state_;
        s.isLoading = false;
        s.error = text;
        setState(s);
        toastServicePod().showErrorToast(text);
        co_return false;
    }
    log_.info(QStringLiteral("Feedback submitted successfully"));
    toastServicePod().showSuccessToast(feedbackText(QStringLiteral("userFeedback.modal.successMessage")));
    // The default state clears loading, message, error and the log choice together, and puts the
    // topic back to bug.
    setState(UserFeedbackViewModelState{});
    co_return true;
}

// Lengths are taken after trimming: "  ab " counts as 2 and gets the minimum-length message, while
// blank text gets the placeholder text as its error. This minimum is not part of canSubmit(),
// which asks only for a non-blank message.
std::optional<QString> UserFeedbackViewModel::validateMessage(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return feedbackText(QStringLiteral("userFeedback.modal.descriptionPlaceholder"));
    if (trimmed.size() < kMinMessageLength) {
        return i18nServicePod().translatePlural(QStringLiteral("userFeedback.modal.messageMinLength"), kMinMessageLength,
                                                {QString::number(kMinMessageLength)});
    }
    return std::nullopt;
}

QCoro::Task<void> UserFeedbackViewModel::runSubmitForm(QString text) {
    auto submit = submitFeedback();
    const bool ok = co_await submit;
    if (ok) emit closeRequested();
}

// A form that cannot be opened says so in a toast.
void UserFeedbackViewModel::openForm() {
    // A static method has no access to log_, so it keeps its own logger with the same name.
    static const DevLogger log(QStringLiteral("UserFeedbackViewModel"));
    guarded(log, QStringLiteral("Opening the feedback form"), [] {
        appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/user_feedback/FeedbackModal.qml")), {},
                                     ModalRouteNames::name(ModalRouteName::userFeedbackForm));
    }, [](const QString& key) { toastPresenterPod().showTranslatedErrorToast(key); });
}

void UserFeedbackViewModel::submitForm(const QString& text) {
    const auto invalid = validateMessage(text);
    // Written on each submit, so a valid text also clears the error left by the previous attempt.
    validationError_ = invalid.value_or(QString());
    emit validationErrorChanged();
    if (invalid) return;
    setMessage(text.trimmed());
    // A QCoro task starts at once and keeps running after its Task object is dropped, so this
    // returns while the sending goes on. The message must be stored before it, since the sending
    // reads it from the state.
    auto run = runSubmitForm(text);
}

}  // namespace tavirol
