/*
 * Turns a reader's complaint about a dictionary entry into a JSON body and posts it. One name
 * function supplies both the issue names in that body and the endings of the label keys, and
 * sendReport builds the body before awaiting the request.
 */
#include "api/word_reports/word_reports_api.h"

namespace tavirol {

QString wordReportIssueName(WordReportIssue issue) {
    switch (issue) {
        case WordReportIssue::translation: return QStringLiteral("translation");
        case WordReportIssue::meaning: return QStringLiteral("meaning");
        case WordReportIssue::example: return QStringLiteral("example");
        case WordReportIssue::picture: return QStringLiteral("picture");
        case WordReportIssue::pronunciation: return QStringLiteral("pronunciation");
        case WordReportIssue::other: return QStringLiteral("other");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

// The key ends in the wire name (picture gives "wordReport.sheet.issue.picture"), so renaming an
// issue for the backend also changes its label key.
QString wordReportIssueLabel(WordReportIssue issue) {
    return issue == WordReportIssue::other ? QStringLiteral("wordReport.sheet.issue.somethingElse")
                                           : QStringLiteral("wordReport.sheet.issue.") + wordReportIssueName(issue);
}

Json WordReportRequest::toJson() const {
    Json body = Json::object();
    Json names = Json::array();
    // Walking the table fixes the order: {other, meaning} gives ["meaning", "other"] and "issue"
    // becomes "meaning". An issue absent from the table would be left out.
    for (const auto issue : kWordReportIssues)
        if (issues.contains(issue)) names.push_back(wordReportIssueName(issue).toStdString());
    body["issues"] = names;
    if (!names.empty()) body["issue"] = names.front();
    if (const QString c = comment.trimmed(); !c.isEmpty()) body["comment"] = c.toStdString();
    body["word"] = word.trimmed().toStdString();
    body["word_language"] = wordLanguage.toStdString();
    if (const QString t = translation.trimmed(); !t.isEmpty()) body["translation"] = t.toStdString();
    body["translation_language"] = translationLanguage.toStdString();
    if (senseId) body["sense_id"] = *senseId;
    return body;
}

WordReportsApi::WordReportsApi(std::shared_ptr<PublicApiService> api) : api_(std::move(api)) {}

QCoro::Task<void> WordReportsApi::sendReport(WordReportRequest request) {
    try {
        QCoro::Task<HttpResponse> call =
            api_->http().fetch(makeRequest("POST", QStringLiteral("/api/v1/public/word-reports"), request.toJson()));
        co_await call;
    } catch (const HttpException& e) {
        log_.warning(QStringLiteral("Failed to send a word report"), LogError(e.message()));
        // Rethrown so that the awaiting caller learns of the failure too.
        throw;
    }
}

// The factory runs at first use, so publicApiServicePod is not read during static initialisation,
// whose order across source files is not fixed.
const Pod<WordReportsApi> wordReportsApiPod([] { return std::make_shared<WordReportsApi>(publicApiServicePod.get()); });

}  // namespace tavirol
