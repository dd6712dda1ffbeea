/*
 * Gathers what the share cards display and turns it into variant maps and lists for QML. A
 * finished lesson first has its terms picked by wordIdsOf, then its words and the streak are
 * awaited one after the other and merged; an exception from either is logged and leaves that part
 * at its default. The statistics path reads the deck, the studied and frozen days and the week
 * from their services, and there an exception reaches the caller. StatsShareSource wraps this
 * second path so that it can be replaced.
 */
#include "features/share_card/share_card_data.h"

#include "base/async/with_timeout.h"
#include "base/time/clock.h"
#include "core/theme/asset_paths.h"
#include "features/flashcards_learning_result/week_progress_model.h"
#include "features/onboarding/onboarding_answers.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/language_pair_views.h"
#include "shared/services/flashcards_sessions_service.h"
#include "shared/services/languages_service/learning_language.h"
#include "shared/services/profile_service.h"
#include "shared/services/streak_freeze_service.h"
#include "shared/services/words_service.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <set>

namespace tavirol {

namespace {
const DevLogger& shareDataLog() {
    static const DevLogger log(QStringLiteral("ShareCardData"));
    return log;
}
}  // namespace

// The pair's originLanguage is the side being learned, so both the flag and the name come from it.
// The whole locale is kept for the flag lookup, while the name is looked up by language code alone
// and then loses its region.
ShareCardLanguage ShareCardLanguage::of(const LearningCourse& course, const QString& uiLocale) {
    const LocaleCode learned = course.languagePair().originLanguage;
    const QString code = learned.languageCode;
    const QString name = LearningLanguage::localizedName(code, LearningLanguage::displayNameForCode(code), uiLocale);
    return ShareCardLanguage{learned, OnboardingLanguageTexts::withoutRegion(name)};
}

std::optional<QString> ShareCardLanguage::countryCode() const { return FlagChoice::countryCodeFor(locale); }

QString ShareCardLanguage::flagEmojiOf(const std::optional<QString>& code) {
    // A missing code becomes the empty text and so fails the same length check as a code of the
    // wrong size.
    const QString upper = code.value_or(QString()).toUpper();
    if (upper.size() != 2) return {};
    QString out;
    for (QChar c : upper) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) return {};
        // Adding 127397 moves A-Z onto the regional indicator symbols: "de" becomes "DE", and D
        // (68) gives 127465, E (69) gives 127466. These lie above 16 bits, so each takes two
        // QChars and has to go through fromUcs4.
        const char32_t symbol = char32_t(c.unicode()) + 127397;
        out += QString::fromUcs4(&symbol, 1);
    }
    return out;
}

QVariantMap ShareCardLanguage::toVariant() const {
    const auto country = countryCode();
    const QString flag = country ? QUrl::fromLocalFile(assetFile(AssetPath::assets.flagPng(*country))).toString() : QString();
    return {{QStringLiteral("name"), name}, {QStringLiteral("flag"), flag}};
}

ShareWordLine ShareWordLine::of(const WordIsar& term) {
    return ShareWordLine{WordIsarX::displayTranslation(term), WordIsarX::displayText(term)};
}

QVariantList toVariant(const std::vector<ShareWordLine>& lines) {
    QVariantList out;
    for (const auto& l : lines) out.push_back(QVariantMap{{QStringLiteral("meaning"), l.meaning}, {QStringLiteral("word"), l.word}});
    return out;
}

// New terms win as soon as one of them has an integer id; the answered terms are only the
// fallback. There the set drops repeats while the vector keeps the order: answers with ids 5, 9, 5
// and one without an id give {5, 9} and false.
std::pair<std::vector<std::int64_t>, bool> LessonShareData::wordIdsOf(const FlashcardsSession& lesson) {
    std::vector<std::int64_t> fresh;
    for (const auto& s : FlashcardsSessionX::uniqueNewTerms(lesson))
        if (s.wordIsarId) fresh.push_back(*s.wordIsarId);
    if (!fresh.empty()) return {fresh, true};
    std::vector<std::int64_t> answered;
    std::set<std::int64_t> seen;
    for (const auto& s : lesson.wordStats)
        if (s.wordIsarId && seen.insert(*s.wordIsarId).second) answered.push_back(*s.wordIsarId);
    return {answered, false};
}

QVariantMap LessonShareData::toVariant() const {
    return {{QStringLiteral("wordsAreNew"), wordsAreNew}, {QStringLiteral("termCount"), double(termCount)},
            {QStringLiteral("words"), tavirol::toVariant(words)}, {QStringLiteral("streak"), double(streak)},
            {QStringLiteral("accuracy"), double(accuracy)}};
}

namespace {
// The first streak the sessions service reports.
QCoro::Task<std::int64_t> firstStreakLength() {
    // The race turns a listener into something that can be awaited. The loop below tests ended
    // before it waits, so a streak reported during the listen call itself is not missed, and
    // reports after the first are ignored.
    auto box = std::make_shared<timeout_detail::Race>();
    std::int64_t length = 0;
    QObject context;
    flashcardsSessionsServicePod().listenCurrentStreakLength(&context, [&length, box](CurrentStreak s) {
        if (box->ended) return;
        // The length has to be stored before end(), because ending the race is what lets the
        // waiting loop finish and return it.
        length = s.length;
        box->end();
    });
    while (!box->ended) co_await qCoro(box.get(), &timeout_detail::Race::settled);
    co_return length;
}
}  // namespace

QCoro::Task<LessonShareData> loadLessonShareData(FlashcardsSession lesson) {
    auto [ids, fresh] = LessonShareData::wordIdsOf(lesson);
    LessonShareData data;
    data.wordsAreNew = fresh;
    // Counted before the list is cut: a lesson with 9 ids has termCount 9 but loads only 6 words.
    // The min below keeps the end iterator inside a shorter list.
    data.termCount = std::int64_t(ids.size());
    std::vector<std::int64_t> shown(ids.begin(), ids.begin() + std::min(ids.size(), LessonShareData::kShownWords));
    std::vector<WordIsar> terms;
    try {
        auto loading = wordsServicePod().getTermsByIds(shown);
        terms = co_await std::move(loading);
    } catch (const std::exception& e) {
        shareDataLog().error(QStringLiteral("Failed to load the lesson words"), LogError(e));
    }
    try {
        auto counting = firstStreakLength();
        data.streak = co_await std::move(counting);
    } catch (const std::exception& e) {
        shareDataLog().error(QStringLiteral("Failed to count the streak"), LogError(e));
    }
    // Walks the ids rather than the loaded terms, so the lines follow the lesson whatever order
    // the service answers in. After a failed load terms is empty and no line is added.
    for (const auto id : shown) {
        const auto it = std::find_if(terms.begin(), terms.end(), [id](const WordIsar& t) { return t.id == id; });
        if (it != terms.end()) data.words.push_back(ShareWordLine::of(*it));
    }
    data.accuracy = std::llround(FlashcardsSessionX::learningAccuracy(lesson));
    co_return data;
}

const Pod<StatsShareSource> statsShareDataPod([] { return std::make_shared<StatsShareSource>(); });

ShareCardLanguage StatsShareSource::language() {
    return ShareCardLanguage::of(currentLearningCourseProvider().value(), i18nServicePod().currentLocale().tag());
}

std::array<bool, 7> StatsShareData::lastWeekOf(const DaySet& days, Instant now) {
    std::array<bool, 7> out{};
    const std::int64_t today = StreakStatsCalculationsService::today(now);
    // Day n back lands at index 6 - n: with today as day 100, index 0 tests day 94 and index 6
    // tests day 100.
    for (int n = 6; n >= 0; --n) out[std::size_t(6 - n)] = days.contains(today - n);
    return out;
}

std::vector<std::shared_ptr<WordIsar>> StatsShareData::practisedLatestFirst(const std::vector<std::shared_ptr<WordIsar>>& terms) {
    std::vector<std::shared_ptr<WordIsar>> out;
    for (const auto& t : terms)
        if (t && !t->repetitions.isEmpty()) out.push_back(t);
    // The sort is stable, so terms with the same last repetition time keep their deck order and
    // the card does not change between calls.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->lastRepetitionDate.micros > b->lastRepetitionDate.micros;
    });
    return out;
}

QVariantMap StatsShareData::toVariant() const {
    QVariantList days;
    for (bool d : lastWeek) days.push_back(d);
    // Four parallel lists with one entry per day of the week, so the same index means the same day
    // in each. The dates go out as ISO texts, the form that ShareCardLayout::dayNames parses.
    QVariantList weekDays, weekNew, weekReviewed, weekDates;
    for (const auto& d : week.days) {
        weekDays.push_back(double(d.total()));
        weekNew.push_back(double(d.words.newWords));
        weekReviewed.push_back(double(d.words.reviewed));
        weekDates.push_back(d.date.date().toString(Qt::ISODate));
    }
    const std::optional<std::int64_t> remembered = week.weekRemembered.percent();
    return {{QStringLiteral("practisedCount"), double(practisedCount)}, {QStringLiteral("words"), tavirol::toVariant(words)},
            {QStringLiteral("studiedDays"), double(studiedDays)},      {QStringLiteral("streak"), double(streak)},
            {QStringLiteral("lastWeek"), days},                        {QStringLiteral("weekDays"), weekDays},
            {QStringLiteral("weekTotal"), double(week.total())},
            {QStringLiteral("weekNew"), weekNew},
            {QStringLiteral("weekReviewed"), weekReviewed},
            {QStringLiteral("weekDates"), weekDates},
            // -1 when nothing was scored this week
            {QStringLiteral("weekRemembered"), remembered ? double(*remembered) : -1.0}};
}

QCoro::Task<StatsShareData> loadStatsShareData() {
    // The clock is read once, so the streak and the last seven days are worked out for the same
    // day even when midnight passes during the load.
    const Instant now = clockPod().now();
    StatsShareData data;
    const auto practised = StatsShareData::practisedLatestFirst(wordsServicePod().currentDeck());
    data.practisedCount = std::int64_t(practised.size());
    // The pointers can be dereferenced without a check because practisedLatestFirst has already
    // dropped the null ones.
    for (std::size_t i = 0; i < practised.size() && i < 6; ++i) data.words.push_back(ShareWordLine::of(*practised[i]));
    const DaySet studied = studiedDaysPod().value().value_or(DaySet{});
    // Two sets are kept apart on purpose: frozen days hold a streak together but are not study.
    // With 5 studied days and 1 frozen day between them, studiedDays is 5 while the streak can
    // reach 6.
    DaySet counted = studied;
    for (auto d : streakFreezeServicePod().state().frozenDays) counted.insert(d);
    data.studiedDays = std::int64_t(studied.size());
    data.streak = StreakStatsCalculationsService::calculateCurrentStreak(counted, now).length;
    data.lastWeek = StatsShareData::lastWeekOf(counted, now);
    // This is the only wait here. Nothing catches its exception, so the caller must, as
    // ShareResultsModel::load does.
    auto loading = weekProgressPod().load();
    data.week = co_await std::move(loading);
    co_return data;
}

}  // namespace tavirol
