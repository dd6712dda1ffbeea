/*
 * Sends a translation report and decides whether its sheet may be opened. send() turns the answer
 * of the reports API into one of three outcomes for the caller. The opening functions build on
 * each other: openWordReportSheetIfAllowed() asks canOpenWordReport() first, while
 * openWordReportSheet() opens without any check.
 */
#include "features/word_report/word_report_sender.h"

#include "core/navigation/app_navigation.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/helpers/guarded.h"

#include <QUrl>

namespace tavirol {

// The arguments are taken by value, so they live in the coroutine's frame while the call is
// awaited. Only HttpException becomes an outcome; other exceptions reach whoever awaits the task.
QCoro::Task<WordReportOutcome> WordReportSender::send(QString comment, std::set<WordReportIssue> issues,
                                                      WordReportTarget target) {
    // Filled by position, so the order must match the fields of WordReportRequest.
    WordReportRequest request{std::move(issues), target.word,  target.language, target.translation,
                              target.translationLanguage,        std::move(comment), target.senseId};
    std::optional<int> status;
    bool failed = false;
    try {
        QCoro::Task<void> call = wordReportsApiPod().sendReport(std::move(request));
        co_await call;
    } catch (const HttpException& e) {
        failed = true;
        // Without a response there is no status, and the request counts as a plain failure.
        status = e.response() ? e.statusCode() : std::nullopt;
    }
    if (!failed) co_return WordReportOutcome::sent;
    // 429 is HTTP's "Too Many Requests". An empty status never equals it, so a lost connection
    // gives failed.
    co_return status == 429 ? WordReportOutcome::tooMany : WordReportOutcome::failed;
}

const Pod<WordReportSender> wordReportSenderProvider([] { return std::make_shared<WordReportSender>(); });

bool canOpenWordReport(const WordReportTarget& target) {
    // The binding is tested before the switch is read, so an unbound remote configuration simply
    // means no report.
    if (!target.canReport() || !remoteConfigPod.isBound()) return false;
    return guarded(DevLogger(QStringLiteral("WordReport")), QStringLiteral("Reading the translation report switch"),
                   [] { return remoteConfigPod().isTranslationReportEnabled(); }, false);
}

void openWordReportSheet(const WordReportTarget& target) {
    appNavigationPod().openSheet(QUrl(QStringLiteral("qrc:/Tavirol/features/word_report/WordReportSheet.qml")),
                                 {{QStringLiteral("word"), target.word},
                                  {QStringLiteral("language"), target.language},
                                  {QStringLiteral("translation"), target.translation},
                                  {QStringLiteral("translationLanguage"), target.translationLanguage},
                                  {QStringLiteral("senseId"), QVariant::fromValue(target.senseId.value_or(0))}},
                                 QStringLiteral("wordReport"));
}

void openWordReportSheetIfAllowed(const WordReportTarget& target) {
    if (!canOpenWordReport(target)) return;
    guarded(DevLogger(QStringLiteral("WordReport")), QStringLiteral("Opening the report sheet"),
            [&] { openWordReportSheet(target); });
}

}  // namespace tavirol
