#pragma once
// WordReportsApi: sends a report of a wrong dictionary entry to
// "/api/v1/public/word-reports". The answer's body is not read.
#include "api/public_api/public_api_service.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>

namespace tavirol {

// What is wrong with an entry, in the order the sheet lists them and the body sends them.
enum class WordReportIssue { translation, meaning, example, picture, pronunciation, other };
inline constexpr WordReportIssue kWordReportIssues[] = {WordReportIssue::translation, WordReportIssue::meaning,
                                                        WordReportIssue::example,     WordReportIssue::picture,
                                                        WordReportIssue::pronunciation, WordReportIssue::other};
// The name sent to the backend ("translation", ..., "other").
QString wordReportIssueName(WordReportIssue issue);
// The label's translation key ("wordReport.sheet.issue.somethingElse" for other).
QString wordReportIssueLabel(WordReportIssue issue);

struct WordReportRequest {
    std::set<WordReportIssue> issues;
    QString word;
    QString wordLanguage;
    QString translation;
    QString translationLanguage;
    QString comment;
    std::optional<std::int64_t> senseId;

    // "issues" (in table order, also when empty), "issue" (the first, when any), "comment"
    // (trimmed, when not empty), "word" (trimmed), "word_language", "translation" (trimmed,
    // when not empty), "translation_language", "sense_id" (when set).
    Json toJson() const;
};

class WordReportsApi {
public:
    explicit WordReportsApi(std::shared_ptr<PublicApiService> api);
    // Fails with the HTTP client's failure (logged as a warning).
    QCoro::Task<void> sendReport(WordReportRequest request);

private:
    std::shared_ptr<PublicApiService> api_;
    DevLogger log_{QStringLiteral("word-reports-api")};
};

extern const Pod<WordReportsApi> wordReportsApiPod;

}  // namespace tavirol
