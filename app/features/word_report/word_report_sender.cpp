#include "features/word_report/word_report_sender.h"

namespace tavirol {

QCoro::Task<WordReportOutcome> WordReportSender::send(QString comment, std::set<WordReportIssue> issues,
                                                      WordReportTarget target) {
    WordReportRequest request{std::move(issues), target.word,  target.language, target.translation,
                              target.translationLanguage,        std::move(comment), target.senseId};
    std::optional<int> status;
    bool failed = false;
    try {
        QCoro::Task<void> call = wordReportsApiPod().sendReport(std::move(request));
        co_await call;
    } catch (const HttpException& e) {
        failed = true;
        status = e.response() ? e.statusCode() : std::nullopt;
    }
    if (!failed) co_return WordReportOutcome::sent;
    co_return status == 429 ? WordReportOutcome::tooMany : WordReportOutcome::failed;
}

const Pod<WordReportSender> wordReportSenderProvider([] { return std::make_shared<WordReportSender>(); });

}  // namespace tavirol
