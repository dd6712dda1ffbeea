/*
 * Runs one photo at a time from the picker through the reader to a final state. takePhoto() waits
 * twice, once for the picture and once for the answer, and after each wait checks that the
 * controller still lives and that its generation is current. Results pass through end(), which
 * sets the state, signals it and reports the outcome. The picker, reader and logger are
 * replaceable functions; the providers here supply the application's own.
 */
#include "features/term_addition/term_photo_words.h"

#include "services/firebase/analytics_service.h"
#include "services/firebase/remote_config.h"
#include "shared/services/word_pictures/word_pictures_service.h"

#include <QFile>

namespace tavirol {

QString toString(TermPhotoWordsStatus status) {
    switch (status) {
        case TermPhotoWordsStatus::idle: return QStringLiteral("idle");
        case TermPhotoWordsStatus::reading: return QStringLiteral("reading");
        case TermPhotoWordsStatus::found: return QStringLiteral("found");
        case TermPhotoWordsStatus::nothing: return QStringLiteral("nothing");
        case TermPhotoWordsStatus::failed: return QStringLiteral("failed");
        case TermPhotoWordsStatus::dailyLimit: return QStringLiteral("dailyLimit");
        case TermPhotoWordsStatus::switchedOff: return QStringLiteral("switchedOff");
        case TermPhotoWordsStatus::permissionDenied: return QStringLiteral("permissionDenied");
    }
    return {};
}

// "camera_access_denied" is a refusal; "photo_unreadable" from pickAndShrink() is not and ends as
// failed.
bool isPhotoPermissionRefusal(const QString& code) { return code.endsWith(QStringLiteral("_access_denied")); }

QCoro::Task<std::optional<QByteArray>> pickAndShrink(PhotoSource source) {
    const auto picker = photoPickerPod.get();
    auto picking = picker->pickImage(source, TermPhotoWordsController::kPickerMaxSide,
                                     TermPhotoWordsController::kPickerMaxSide);
    const std::optional<QString> path = co_await picking;
    // Backing out of the picker is not an error: takePhoto() then leaves the state as it was.
    if (!path) co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw PhotoPickerError(QStringLiteral("photo_unreadable"), QStringLiteral("Could not read the picture: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    auto shrinking = WordPicturesService::shrinkInBackground(bytes);
    const QByteArray shrunk = co_await shrinking;
    co_return shrunk;
}

const Pod<PhotoPickerFunction> photoPickerProvider([] {
    return std::make_shared<PhotoPickerFunction>(PhotoPickerFunction{[](PhotoSource source) { return pickAndShrink(source); }});
});

const Pod<PhotoReaderFunction> photoReaderProvider([] {
    return std::make_shared<PhotoReaderFunction>(PhotoReaderFunction{
        [](QByteArray photo, QString language, std::optional<QString> learning, QString reader) {
            // The order differs: the API takes the reader's language before the learned one, this
            // function after it. Both are texts, so a mix-up could go unnoticed.
            return photoWordsApiPod().read(std::move(photo), std::move(language), std::move(reader), std::move(learning));
        }});
});

const Pod<TermPhotoWordsEnabled> termPhotoWordsEnabledProvider(
    [] { return std::make_shared<TermPhotoWordsEnabled>(TermPhotoWordsEnabled{remoteConfigPod().isAddTermPhotoEnabled()}); });

namespace {
// The analytics report; its failures are ignored.
QCoro::Task<void> reportOutcome(QString result, int count) {
    // The controller's default logger drops this task, so no caller is there to handle an
    // exception.
    try {
        auto logging = analyticsServicePod().logAddTermPhoto(count, result);
        co_await logging;
    } catch (...) {
    }
}

// These are the report's names, apart from toString(): dailyLimit is "daily_limit" here, and found
// splits into "things" and "words". Idle and reading have no result and give an empty text.
QString resultOf(const TermPhotoWordsState& state) {
    switch (state.status) {
        case TermPhotoWordsStatus::found:
            return state.kind == PhotoWordsKind::object ? QStringLiteral("things") : QStringLiteral("words");
        case TermPhotoWordsStatus::nothing: return QStringLiteral("nothing");
        case TermPhotoWordsStatus::failed: return QStringLiteral("failed");
        case TermPhotoWordsStatus::dailyLimit: return QStringLiteral("daily_limit");
        case TermPhotoWordsStatus::switchedOff: return QStringLiteral("switched_off");
        case TermPhotoWordsStatus::permissionDenied: return QStringLiteral("permission_denied");
        default: return {};
    }
}

TermPhotoWordsState ended(TermPhotoWordsStatus status) { return TermPhotoWordsState{status, PhotoWordsKind::none, {}, {}}; }
}  // namespace

TermPhotoWordsController::TermPhotoWordsController(PhotoPickFunction pick, PhotoReadFunction read,
                                                   PhotoOutcomeLogger logger, QObject* parent)
    : QObject(parent), pick_(std::move(pick)), read_(std::move(read)), logger_(std::move(logger)) {
    // Each function falls back on its own, so a caller can replace just one of them.
    if (!pick_) pick_ = photoPickerProvider().call;
    if (!read_) read_ = photoReaderProvider().call;
    if (!logger_) logger_ = [](const QString& result, int count) { reportOutcome(result, count); };
}

TermPhotoWordsController::~TermPhotoWordsController() {
    // Reports a reading still in progress as cancelled, unless dispose() was already called. The
    // flag cleared next stops waiting steps before they touch a member.
    dispose();
    *alive_ = false;
}

QString TermPhotoWordsController::photoUrl() const {
    if (!state_.photo) return {};
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(state_.photo->toBase64());
}

void TermPhotoWordsController::setState(TermPhotoWordsState next) {
    // The comparison covers the words and the photo bytes too. Resetting an idle controller
    // therefore signals nothing.
    if (next == state_) return;
    state_ = std::move(next);
    emit stateChanged();
}

void TermPhotoWordsController::end(TermPhotoWordsState next) {
    // Read before the state is set: a listener may move a found state on at once.
    const QString result = resultOf(next);
    const int count = static_cast<int>(next.words.size());
    setState(std::move(next));
    logger_(result, count);
}

QCoro::Task<void> TermPhotoWordsController::takePhoto(PhotoSource source, QString language,
                                                      std::optional<QString> learningLanguage, QString readerLanguage) {
    // If a second photo starts while the first, with g = 1, is waiting, the counter becomes 2 and
    // the first one's answer is dropped.
    const int g = ++generation_;
    const auto alive = alive_;
    std::optional<QByteArray> photo;
    try {
        auto picking = pick_(source);
        photo = co_await picking;
    } catch (const PhotoPickerError& e) {
        // Tested before the log line, because log_ is itself a member of the controller.
        if (!*alive) co_return;
        log_.warning(QStringLiteral("Could not get a photo"), e.code());
        if (isCurrent(g))
            end(ended(isPhotoPermissionRefusal(e.code()) ? TermPhotoWordsStatus::permissionDenied
                                                         : TermPhotoWordsStatus::failed));
        co_return;
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        log_.warning(QStringLiteral("Could not get a photo"), e);
        if (isCurrent(g)) end(ended(TermPhotoWordsStatus::failed));
        co_return;
    }
    // Up to here the previous state stays in place, so reading() is false while the picker is
    // open.
    if (!*alive || !isCurrent(g) || !photo) co_return;
    // The photo goes into the state now, so photoUrl() can show it during the reading.
    setState(TermPhotoWordsState{TermPhotoWordsStatus::reading, PhotoWordsKind::none, {}, photo});

    PhotoWordsAnswer answer;
    try {
        auto reading = read_(*photo, language, learningLanguage, readerLanguage);
        answer = co_await reading;
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        log_.warning(QStringLiteral("Could not read a photo"), e);
        if (isCurrent(g)) end(ended(TermPhotoWordsStatus::failed));
        co_return;
    }
    if (!*alive || !isCurrent(g)) co_return;
    // A refusal counts before the words, and one of another kind than these two ends as failed.
    // Three words of an object photo end as found and are reported as "things" with the count 3.
    if (answer.refusal == PhotoWordsRefusal::switchedOff) end(ended(TermPhotoWordsStatus::switchedOff));
    else if (answer.refusal == PhotoWordsRefusal::dailyLimit) end(ended(TermPhotoWordsStatus::dailyLimit));
    else if (answer.refusal) end(ended(TermPhotoWordsStatus::failed));
    else if (answer.words.empty()) end(ended(TermPhotoWordsStatus::nothing));
    else end(TermPhotoWordsState{TermPhotoWordsStatus::found, answer.kind, answer.words, photo});
}

void TermPhotoWordsController::cancel() {
    // Reported before the state is cleared, since reading() looks at it. A cancel while the picker
    // is open reports nothing but still makes the picked photo void.
    if (reading()) logger_(QStringLiteral("cancelled"), 0);
    ++generation_;
    setState({});
}

void TermPhotoWordsController::reset() {
    // Clears a finished result or notice only; a running reading has to be ended with cancel().
    if (!reading()) setState({});
}

void TermPhotoWordsController::dispose() {
    // The form's destructor calls this and the controller's own calls it again; the guard keeps
    // the cancellation from being reported twice. No signal is sent, and isCurrent() is false for
    // every generation afterwards.
    if (disposed_) return;
    if (reading()) logger_(QStringLiteral("cancelled"), 0);
    ++generation_;
    disposed_ = true;
}

}  // namespace tavirol
