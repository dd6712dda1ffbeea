/*
 * Runs a sheet's request once and turns the outcome into the two flags the view reads. start()
 * sets loading and hands over to run(), which changes the flags only when the request throws or
 * was never given.
 */
#include "features/deep_links/link_sheets.h"

#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"

namespace tavirol {

QString capitalize(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

LoadingModalState::LoadingModalState(QObject* parent) : QObject(parent) {}

LoadingModalState::LoadingModalState(Request request, LoadingErrorParams params, QObject* parent)
    : QObject(parent), request_(std::move(request)), params_(std::move(params)) {}

QString LoadingModalState::loadingText() const {
    return capitalize(i18nServicePod().translate(QStringLiteral("common.states.loading")));
}

void LoadingModalState::setFlags(bool loading, bool error) {
    loading_ = loading;
    error_ = error;
    emit changed();
}

void LoadingModalState::start() {
    if (started_) return;
    // Stays set after a failure too, so a later start() does not repeat the request.
    started_ = true;
    setFlags(true, false);
    auto running = run();
}

QCoro::Task<void> LoadingModalState::run() {
    bool failed = false;
    try {
        // The constructor without a request leaves request_ empty; throwing here sends that case
        // through the same error path.
        if (!request_) throw AppError("no request");
        auto t = request_();
        co_await t;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("branch_io")).warning(QStringLiteral("Loading sheet request failed"), e);
        failed = true;
    }
    // A success leaves the flags as they are: the request closes the sheet itself.
    if (failed) setFlags(false, true);
}

void LoadingModalState::runAction() {
    if (params_.action) params_.action();
}

}  // namespace tavirol
