#pragma once
// The word of the day: one dictionary sense the backend picks for the day and the current
// language pair, and the keyed provider the explore screen reads it through (a new day or
// another pair is another key; each showing asks again). Logs go to "daily_word_service".
#include "api/dictionaries/dictionaries_models.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/models/explore_collection_word.h"
#include "shared/models/language_pair.h"
#include "shared/models/term_information.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <compare>
#include <optional>

namespace tavirol {

class DailyWordService {
public:
    virtual ~DailyWordService() = default;
    // The word for the current pair, or none (no sense, a blank lemma, any failure: logged).
    virtual QCoro::Task<std::optional<ExploreCollectionWordViewData>> getDailyWord();

    // None for a sense id of 0 or less or a blank lemma; texts trimmed.
    static std::optional<ExploreCollectionWordViewData> mapDailyWord(const DictionarySenseDetailsResponse& answer);

private:
    DevLogger log_{QStringLiteral("daily_word_service")};
};

extern const Pod<DailyWordService> dailyWordServicePod;

// The day (start of the local day) and the pair's two canonical language codes. The values
// only separate the entries: the word is always the current pair's.
struct DailyWordKey {
    QDate date;
    QString languageCode;
    QString translationLanguageCode;
    static DailyWordKey today(const LanguagePair& pair);
    bool operator==(const DailyWordKey&) const = default;
    bool operator<(const DailyWordKey& o) const {
        return std::tie(date, languageCode, translationLanguageCode) <
               std::tie(o.date, o.languageCode, o.translationLanguageCode);
    }
};

extern const FuturePodFamily<DailyWordKey, std::optional<ExploreCollectionWordViewData>> dailyWordProvider;

// The dictionary details of a word, resolved from its sense: none unless the details come
// from the sense itself.
class SenseTermResolver {
public:
    virtual ~SenseTermResolver() = default;
    virtual QCoro::Task<std::optional<TermInformation>> resolveFromSense(LanguagePair pair, std::int64_t senseId,
                                                                         QString text, QString translation,
                                                                         TermLexicalCategory category) = 0;
};
// Defaults to the term-information service.
extern const Pod<SenseTermResolver> senseTermResolverPod;

}  // namespace tavirol
