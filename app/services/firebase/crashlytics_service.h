#pragma once
// CrashlyticsService: the application's own non-fatal reports to the crash reporter: the
// two integrity reports of the learning engine and the failure of the social-network
// events client. Information lines are "<label> <value>", an absent value reads "null".
// A report never fails its caller.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tavirol {

// What a report names of the learning course (its owner, a higher layer, fills it).
struct CrashCourseFacts {
    std::optional<std::int64_t> courseId;  // the local database id
    std::optional<QString> remoteCourseId;
    std::optional<QString> courseKey;
    std::optional<QString> learningPair;  // the pair's text form
};

struct DeckIntegrityCounts {
    std::int64_t deckSize = 0;
    std::int64_t blankBothCount = 0;
    std::int64_t blankOriginCount = 0;
    std::int64_t blankTranslationCount = 0;
    std::int64_t missingInformationCount = 0;
};

struct SessionIntegrityCounts {
    std::int64_t rawWordsCount = 0;
    std::int64_t preparedWordsCount = 0;
    std::int64_t plannedCardsCount = 0;
    std::int64_t renderableCardsCount = 0;
    std::int64_t blankRawWordsCount = 0;
    std::int64_t blankPreparedWordsCount = 0;
};

class CrashlyticsService {
public:
    QCoro::Task<void> logLearningDeckIntegrityIssue(CrashCourseFacts course, DeckIntegrityCounts counts);
    QCoro::Task<void> logLearningSessionIntegrityIssue(CrashCourseFacts course, QString reason, SessionIntegrityCounts counts);
    QCoro::Task<void> logFacebookSdkError(QString message);

    // The information lines of the two integrity reports, in their order.
    static QStringList deckInformation(const std::optional<QString>& userId, const CrashCourseFacts& course,
                                       const DeckIntegrityCounts& counts);
    static QStringList sessionInformation(const std::optional<QString>& userId, const CrashCourseFacts& course,
                                          const SessionIntegrityCounts& counts);
};

extern const Pod<CrashlyticsService> crashlyticsServicePod;

}  // namespace tavirol
