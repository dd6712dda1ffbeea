/*
 * Builds non-fatal error reports and passes them to the crash reporter. Each log method fills a
 * CrashReport with a stack trace, an error text and a reason, and the two integrity reports add
 * information lines that start with the user and course and end with the counts. Sending goes
 * through record(), which swallows what the reporter throws, so a failed report ends there.
 */
#include "services/firebase/crashlytics_service.h"

#include "platform/cloud_identity.h"
#include "platform/crash_reporter.h"
#include "services/firebase/cloud_support.h"

namespace tavirol {

const Pod<CrashlyticsService> crashlyticsServicePod([] { return std::make_shared<CrashlyticsService>(); });

namespace {
// Gives "courseKey null" for an absent value; a count of 12 becomes "deckSize 12" through the
// overload below, which turns the number into text first.
QString line(const char* label, const std::optional<QString>& value) {
    return QString::fromUtf8(label) + QLatin1Char(' ') + value.value_or(QStringLiteral("null"));
}
QString line(const char* label, std::optional<std::int64_t> value) {
    return line(label, value ? std::optional(QString::number(*value)) : std::nullopt);
}

// Both integrity reports open with these five lines, so a change here shows in both.
QStringList courseLines(const std::optional<QString>& userId, const CrashCourseFacts& course) {
    return {line("userid", userId), line("courseId", course.courseId), line("remoteCourseId", course.remoteCourseId),
            line("courseKey", course.courseKey), line("learning pair", course.learningPair)};
}

// No signed-in user gives no value, which the report shows as "userid null".
std::optional<QString> currentUserId() {
    const auto user = cloudIdentityPod().currentUser();
    return user ? std::optional(user->uid) : std::nullopt;
}

QCoro::Task<void> record(CrashReport report) {
    try {
        co_await crashReporterPod().recordError(std::move(report));
    } catch (...) {
        // A report never fails its caller, and leaves no line.
    }
}
}  // namespace

QStringList CrashlyticsService::deckInformation(const std::optional<QString>& userId, const CrashCourseFacts& course,
                                                const DeckIntegrityCounts& c) {
    return courseLines(userId, course) + QStringList{line("deckSize", c.deckSize), line("blankBothCount", c.blankBothCount),
                                                     line("blankOriginCount", c.blankOriginCount),
                                                     line("blankTranslationCount", c.blankTranslationCount),
                                                     line("missingInformationCount", c.missingInformationCount)};
}

QStringList CrashlyticsService::sessionInformation(const std::optional<QString>& userId, const CrashCourseFacts& course,
                                                   const SessionIntegrityCounts& c) {
    return courseLines(userId, course) +
           QStringList{line("rawWordsCount", c.rawWordsCount), line("preparedWordsCount", c.preparedWordsCount),
                       line("plannedCardsCount", c.plannedCardsCount), line("renderableCardsCount", c.renderableCardsCount),
                       line("blankRawWordsCount", c.blankRawWordsCount),
                       line("blankPreparedWordsCount", c.blankPreparedWordsCount)};
}

QCoro::Task<void> CrashlyticsService::logLearningDeckIntegrityIssue(CrashCourseFacts course, DeckIntegrityCounts counts) {
    CrashReport report;
    // Gathering the facts may throw too, for instance while asking for the current user; the
    // report is then dropped without a line, and the caller goes on.
    try {
        // Taken before the first wait, while the caller's frames are still on the stack.
        report.stackTrace = cloud_support::currentStackTrace();
        report.error = QStringLiteral("Bad state: Learning deck integrity issue: Loaded deck contains terms that cannot render learning cards");
        report.reason = QStringLiteral("LearningDeckIntegrityIssue");
        report.information = deckInformation(currentUserId(), course, counts);
    } catch (...) {
        co_return;
    }
    co_await record(std::move(report));
}

QCoro::Task<void> CrashlyticsService::logLearningSessionIntegrityIssue(CrashCourseFacts course, QString reason,
                                                                      SessionIntegrityCounts counts) {
    CrashReport report;
    try {
        report.stackTrace = cloud_support::currentStackTrace();
        // The caller's `reason` goes into the error text; report.reason keeps a fixed name, the
        // same for each session issue.
        report.error = QStringLiteral("Bad state: Learning session integrity issue: ") + reason;
        report.reason = QStringLiteral("LearningSessionIntegrityIssue");
        report.information = sessionInformation(currentUserId(), course, counts);
    } catch (...) {
        co_return;
    }
    co_await record(std::move(report));
}

QCoro::Task<void> CrashlyticsService::logFacebookSdkError(QString message) {
    CrashReport report;
    report.stackTrace = cloud_support::currentStackTrace();
    // The message "x" is sent twice: as the error "Exception: x" and alone as the reason.
    report.error = QStringLiteral("Exception: ") + message;
    report.reason = message;
    co_await record(std::move(report));
}

}  // namespace tavirol
