#pragma once
// What a report is about, and the sender that turns the report form into a request and the
// backend's answer into an outcome.
#include "api/word_reports/word_reports_api.h"
#include "shared/models/term_information.h"

#include <set>

namespace tavirol {

struct WordReportTarget {
    QString word;
    QString language;
    QString translation;  // may be empty
    QString translationLanguage;
    std::optional<std::int64_t> senseId;

    static WordReportTarget fromTermInformation(const TermInformation& details) {
        return {details.text, details.language, details.translation, details.translationLanguage,
                details.dictionarySenseId};
    }
    // A word (trimmed) and both language codes; the translation does not count.
    bool canReport() const {
        return !word.trimmed().isEmpty() && !language.isEmpty() && !translationLanguage.isEmpty();
    }
    bool operator==(const WordReportTarget&) const = default;
};

enum class WordReportOutcome { sent, failed, tooMany };

class WordReportSender {
public:
    // sent; tooMany when the backend answered 429; failed for any other HTTP failure.
    // Other errors pass to the caller.
    QCoro::Task<WordReportOutcome> send(QString comment, std::set<WordReportIssue> issues, WordReportTarget target);
};

extern const Pod<WordReportSender> wordReportSenderProvider;

// True when the target can be reported and the remote configuration has reports switched on
// (false while it is not bound or cannot be read).
bool canOpenWordReport(const WordReportTarget& target);
// Opens the report sheet for the target on the root navigator.
void openWordReportSheet(const WordReportTarget& target);
// Opens it when canOpenWordReport allows; a failure to open is logged, not passed on.
void openWordReportSheetIfAllowed(const WordReportTarget& target);

}  // namespace tavirol
