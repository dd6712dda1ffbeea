/*
 * Turns the sheet's picked issues and comment into one request at a time and keeps its outcome for
 * the view. Picks change only between tries; a try copies them with the target, and its end stores
 * an outcome from which the error key is derived.
 */
#include "features/word_report/word_report_sheet_model.h"

#include "services/logger/logger_service.h"

#include <QPointer>

namespace tavirol {

WordReportTarget WordReportSheetModel::target() const {
    // An id of 0 or below means no sense, so 0 becomes nullopt while 42 is passed on.
    return {word_, language_, translation_, translationLanguage_,
            senseId_ > 0 ? std::optional<std::int64_t>(senseId_) : std::nullopt};
}

QVariantList WordReportSheetModel::issues() const {
    QVariantList out;
    for (const auto issue : kWordReportIssues) {
        out << QVariantMap{{QStringLiteral("name"), wordReportIssueName(issue)},
                           {QStringLiteral("label"), wordReportIssueLabel(issue)},
                           {QStringLiteral("chosen"), chosen_.contains(issue)}};
    }
    return out;
}

QString WordReportSheetModel::errorKey() const {
    if (outcome_ == WordReportOutcome::tooMany) return QStringLiteral("wordReport.sheet.tooMany");
    if (outcome_ == WordReportOutcome::failed) return QStringLiteral("wordReport.sheet.failed");
    return {};
}

void WordReportSheetModel::toggle(const QString& issueName) {
    if (sending_) return;
    for (const auto issue : kWordReportIssues) {
        if (wordReportIssueName(issue) != issueName) continue;
        // erase returns how many it removed: 1 means the issue was chosen and is now off, 0 means
        // it must be added.
        if (!chosen_.erase(issue)) chosen_.insert(issue);
        emit changed();
        return;
    }
}

QCoro::Task<void> WordReportSheetModel::sendAsync() {
    if (!canSend()) co_return;
    sending_ = true;
    emit changed();
    QPointer<WordReportSheetModel> self(this);
    WordReportOutcome outcome = WordReportOutcome::failed;
    try {
        QCoro::Task<WordReportOutcome> sending = wordReportSenderProvider().send(comment_, chosen_, target());
        outcome = co_await sending;
    } catch (const std::exception& e) {
        // Not an HTTP failure: shown like one, so the user can try again.
        DevLogger(QStringLiteral("word-reports-api")).error(QStringLiteral("Sending a word report failed"), e);
    }
    // The sheet may have been destroyed during the wait, so from here members are reached only
    // through the guarded pointer.
    if (!self) co_return;
    self->sending_ = false;
    self->outcome_ = outcome;
    emit self->changed();
}

void WordReportSheetModel::send() { auto running = sendAsync(); }

}  // namespace tavirol
