#include "shared/services/migration_helper.h"

#include "services/logger/logger_service.h"
#include "shared/models/app_settings.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/profile.h"
#include "shared/models/recording.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/repositories/course_linking.h"
#include "shared/utils/country_code_map.h"

#include <QHash>
#include <functional>

namespace tavirol {

namespace {

using isar::Condition;

DevLogger& migrationHelperLog() {
    static DevLogger l(QStringLiteral("migration"));
    return l;
}

const QString kUnknownUser = QStringLiteral("Unknown");

// The stored form of a legacy pair text; none when the text is not legacy.
std::optional<QString> canonicalOfLegacy(const QString& text) {
    if (!LanguagePairX::isLegacyFormat(text)) return std::nullopt;
    try {
        return LanguagePairX::stringValue(LanguagePair::fromString(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Rows whose pair text may be legacy: it has a "_" and no "-". The exact test follows.
Condition mayBeLegacy(const std::string& property) {
    return Condition::contains(property, QStringLiteral("_")) && !Condition::contains(property, QStringLiteral("-"));
}

// The records that may need a repair: those in the schema's partial index when it has
// one (read from the index alone), else those `condition` finds.
template <class T>
std::vector<T> candidates(const isar::Collection<T>& collection, const std::string& partialIndex,
                          const Condition& condition) {
    if (partialIndex.empty()) return collection.filter(condition).findAll();
    std::vector<T> out;
    for (const auto id : collection.idsInPartialIndex(partialIndex)) {
        if (auto record = collection.get(id)) out.push_back(std::move(*record));
    }
    return out;
}

// Rewrites the legacy pair texts of one collection; gives how many legacy texts it met.
// `partialIndex` names the schema's index of the rows `mayBeLegacy` finds, when it has one.
template <class T>
std::int64_t rewritePairTexts(isar::Isar& db, const std::string& property, QString T::*member,
                              const std::string& partialIndex = {}) {
    auto collection = db.collection<T>();
    std::vector<T> changed;
    std::int64_t count = 0;
    for (auto& record : candidates(collection, partialIndex, mayBeLegacy(property))) {
        const auto canonical = canonicalOfLegacy(record.*member);
        if (!canonical) continue;
        ++count;
        if (*canonical == record.*member) continue;
        record.*member = *canonical;
        changed.push_back(std::move(record));
    }
    if (!changed.empty()) collection.putAll(changed);
    return count;
}

std::int64_t migrateProfiles(isar::Isar& db) {
    auto profiles = db.collection<Profile>();
    std::vector<Profile> changed;
    for (auto& p : profiles.findAll()) {
        bool touched = false;
        if (p.currentLanguagePairString) {
            if (auto c = canonicalOfLegacy(*p.currentLanguagePairString)) {
                touched = true;
                p.currentLanguagePairString = *c;
            }
        }
        if (p.languagePairsStrings) {
            for (auto& entry : *p.languagePairsStrings) {
                if (auto c = canonicalOfLegacy(entry)) {
                    touched = true;
                    entry = *c;
                }
            }
        }
        if (touched) changed.push_back(std::move(p));
    }
    if (!changed.empty()) profiles.putAll(changed);
    return static_cast<std::int64_t>(changed.size());
}

std::int64_t migrateTermInformation(isar::Isar& db) {
    const QString dash = QStringLiteral("-");
    auto infos = db.collection<TermInformation>();
    auto withCountry = [](QString& code) {
        if (auto country = CountryCodeMap::countryFor(code)) code = code + QLatin1Char('-') + *country;
    };
    std::vector<TermInformation> changed;
    std::int64_t count = 0;
    const auto bare = candidates(infos, "bareLanguage",
                                 !Condition::contains("language", dash) || !Condition::contains("translationLanguage", dash));
    for (auto info : bare) {
        const TermInformation before = info;
        if (!info.language.contains(dash)) withCountry(info.language);
        if (!info.translationLanguage.contains(dash)) withCountry(info.translationLanguage);
        ++count;
        if (!(info == before)) changed.push_back(std::move(info));
    }
    if (!changed.empty()) infos.putAll(changed);
    return count;
}


// Runs a pass once: reads the flag, runs, then sets and stores the flag.
std::int64_t runAppSettingsMigration(isar::Isar& db, const std::function<bool(const AppSettings&)>& isSet,
                                     const QString& name, const std::function<void(AppSettings&)>& set,
                                     const std::function<std::int64_t(isar::Isar&)>& pass) {
    AppSettings settings = AppSettings::load(db);
    if (isSet(settings)) {
        migrationHelperLog().debug(name + QStringLiteral(" already migrated"));
        return 0;
    }
    const std::int64_t count = pass(db);
    db.writeTxn([&] {
        AppSettings fresh = AppSettings::load(db);
        set(fresh);
        db.collection<AppSettings>().put(fresh);
    });
    migrationHelperLog().info(QStringLiteral("✅ %1 migration complete: %2 links updated").arg(name).arg(count));
    return count;
}

// The link pass shared by word lists and lesson records.
template <class T>
std::int64_t linkRecords(isar::Isar& db, QString T::*pairText, const QString& failure) {
    auto collection = db.collection<T>();
    CourseLinking::Resolver resolver(db);
    std::int64_t count = 0;
    for (const auto& record : collection.findAll()) {
        try {
            const QString& text = record.*pairText;
            if (text.isEmpty() || !MigrationHelper::isUsableUserId(record.userId)) continue;
            const auto linked = collection.template loadLink<LearningCourse>(record.id, "course");
            const QString normalized = CourseLinking::normalizedPair(text);
            if (linked && (linked->deletedAt || CourseLinking::matches(*linked, normalized, record.userId))) continue;
            const LearningCourse course = resolver.courseFor(text, record.userId);
            db.writeTxn([&] { collection.setLink(record.id, "course", course.id); });
            ++count;
        } catch (const std::exception& e) {
            migrationHelperLog().error(failure + QString::number(record.id) + QStringLiteral(" to LearningCourse"), e);
        }
    }
    return count;
}

// Puts the parts of a recording's parts link on its course; gives how many changed.
template <class Part>
std::int64_t alignParts(isar::Isar& db, std::int64_t recordingId, const std::string& link, std::int64_t courseId) {
    auto recordings = db.collection<Recording>();
    auto parts = db.collection<Part>();
    std::vector<std::int64_t> toLink;
    for (const std::int64_t partId : recordings.linkedIds(recordingId, link)) {
        const auto current = parts.linkedId(partId, "course");
        if (!current || *current != courseId) toLink.push_back(partId);
    }
    if (toLink.empty()) return 0;
    db.writeTxn([&] {
        for (const std::int64_t partId : toLink) parts.setLink(partId, "course", courseId);
    });
    return static_cast<std::int64_t>(toLink.size());
}

}  // namespace

std::int64_t MigrationResult::total() const {
    return words + profiles + wordLists + flashcardsSessions + recordings + audioListParts + audioStoryParts +
           termInformations;
}

QString MigrationResult::toString() const {
    return QStringLiteral(
               "MigrationResult(words: %1, profiles: %2, wordLists: %3, flashcardsSessions: %4, recordings: %5, "
               "audioListParts: %6, audioStoryParts: %7, termInformations: %8, learningCourses: %9, total: %10)")
        .arg(words)
        .arg(profiles)
        .arg(wordLists)
        .arg(flashcardsSessions)
        .arg(recordings)
        .arg(audioListParts)
        .arg(audioStoryParts)
        .arg(termInformations)
        .arg(learningCourses)
        .arg(total());
}

bool MigrationHelper::isUsableUserId(const QString& userId) { return !userId.isEmpty() && userId != kUnknownUser; }

MigrationResult MigrationHelper::migrateLanguagePairFormats(isar::Isar& db) {
    MigrationResult r;
    db.writeTxn([&] {
        r.words = rewritePairTexts(db, "languagePairString", &WordIsar::languagePairString, "legacyPair");
        r.profiles = migrateProfiles(db);
        r.wordLists = rewritePairTexts(db, "languagePair", &WordList::languagePair);
        r.flashcardsSessions = rewritePairTexts(db, "languagePairString", &FlashcardsSession::languagePairString);
        r.recordings = rewritePairTexts(db, "languagePairString", &Recording::languagePairString);
        r.audioListParts = rewritePairTexts(db, "languagePairString", &AudioListPart::languagePairString);
        r.audioStoryParts = rewritePairTexts(db, "languagePairString", &AudioStoryPart::languagePairString);
        r.termInformations = migrateTermInformation(db);
    });
    return r;
}

std::int64_t MigrationHelper::fixLearningCourseLanguageCodes(isar::Isar& db) {
    auto courses = db.collection<LearningCourse>();
    auto all = courses.findAll();
    if (all.empty()) return 0;
    migrationHelperLog().info(QStringLiteral("Checking %1 courses for incorrect language codes").arg(all.size()));
    std::vector<LearningCourse> changed;
    for (auto& c : all) {
        const QStringList parts = c.normalizedLanguagePair.split(QLatin1Char('_'));
        if (parts.size() != 2) continue;
        if (c.learningLanguageCode == parts[0] && c.translationLanguageCode == parts[1]) continue;
        migrationHelperLog().debug(QStringLiteral("Fixing course %1: %2_%3 -> %4_%5 (normalized: %6)")
                        .arg(c.id)
                        .arg(c.learningLanguageCode, c.translationLanguageCode, parts[0], parts[1],
                             c.normalizedLanguagePair));
        c.learningLanguageCode = parts[0];
        c.translationLanguageCode = parts[1];
        changed.push_back(std::move(c));
    }
    if (changed.empty()) {
        migrationHelperLog().info(QStringLiteral("No courses needed language code fixes"));
        return 0;
    }
    db.writeTxn([&] { courses.putAll(changed); });
    migrationHelperLog().info(QStringLiteral("✅ Fixed language codes for %1 courses").arg(changed.size()));
    return static_cast<std::int64_t>(changed.size());
}

std::int64_t MigrationHelper::migrateFlashcardsSessionOutcome(isar::Isar& db) {
    if (AppSettings::load(db).isFlashcardsSessionOutcomeMigratedV21) {
        migrationHelperLog().debug(QStringLiteral("Flashcards session outcomes already migrated"));
        return 0;
    }
    auto sessions = db.collection<FlashcardsSession>();
    std::vector<FlashcardsSession> changed;
    std::int64_t entries = 0;
    auto all = sessions.findAll();
    const bool any = !all.empty();
    for (auto& s : all) {
        bool touched = false;
        for (auto& stat : s.wordStats) {
            if (stat.outcome) continue;
            stat.outcome = stat.wasRemembered ? LearningSessionWordOutcome::remember : LearningSessionWordOutcome::dontRemember;
            ++entries;
            touched = true;
        }
        if (touched) changed.push_back(std::move(s));
    }
    db.writeTxn([&] {
        if (!changed.empty()) sessions.putAll(changed);
        AppSettings settings = AppSettings::load(db);
        settings.isFlashcardsSessionOutcomeMigratedV21 = true;
        db.collection<AppSettings>().put(settings);
    });
    if (!any) return 0;
    migrationHelperLog().info(QStringLiteral("✅ Flashcards session outcome migration complete: updated %1 sessions, %2 stats")
                   .arg(changed.size())
                   .arg(entries));
    return entries;
}

std::int64_t MigrationHelper::migrateWordsToLearningCoursesForUser(isar::Isar& db, const QString& userId) {
    if (!isUsableUserId(userId)) return 0;
    auto terms = db.collection<WordIsar>();
    const auto unlinked =
        terms.filter(WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::courseIsNull()).findAll();
    if (unlinked.empty()) return 0;
    struct Group {
        QString key;
        QString firstText;
        std::vector<std::int64_t> ids;
    };
    std::vector<Group> groups;
    QHash<QString, std::size_t> index;
    for (const auto& term : unlinked) {
        try {
            const QString text = !term.languagePairString.isEmpty()
                                     ? term.languagePairString
                                     : LanguagePairX::stringValue(WordIsarX::languagePair(term));
            if (text.isEmpty()) continue;
            const QString key = LegacyLanguagePairNormalizer::normalize(text);
            auto it = index.constFind(key);
            if (it == index.constEnd()) {
                it = index.insert(key, groups.size());
                groups.push_back({key, text, {}});
            }
            groups[*it].ids.push_back(term.id);
        } catch (const std::exception& e) {
            migrationHelperLog().error(QStringLiteral("Failed to resolve word %1 LearningCourse pair").arg(term.id), e);
        }
    }
    std::int64_t count = 0;
    for (const auto& g : groups) {
        try {
            auto course = CourseLinking::findLive(db, g.key, userId);
            const bool isNew = !course;
            if (isNew) course = CourseLinking::newPending(g.firstText, userId);
            db.writeTxn([&] {
                if (isNew) db.collection<LearningCourse>().put(*course);
                for (const std::int64_t id : g.ids) terms.setLink(id, "course", course->id);
            });
            count += static_cast<std::int64_t>(g.ids.size());
        } catch (const std::exception& e) {
            migrationHelperLog().error(QStringLiteral("Failed to migrate words for %1 (user: %2)").arg(g.key, userId), e);
        }
    }
    return count;
}

std::int64_t MigrationHelper::linkWordListsToLearningCourses(isar::Isar& db) {
    return linkRecords<WordList>(db, &WordList::languagePair, QStringLiteral("Failed to link word list "));
}

std::int64_t MigrationHelper::linkFlashcardsSessionsToLearningCourses(isar::Isar& db) {
    return linkRecords<FlashcardsSession>(db, &FlashcardsSession::languagePairString,
                                          QStringLiteral("Failed to link flashcards session "));
}

std::int64_t MigrationHelper::linkAudioRecordingsToLearningCourses(isar::Isar& db) {
    auto recordings = db.collection<Recording>();
    CourseLinking::Resolver resolver(db);
    std::int64_t count = 0;
    for (const auto& r : recordings.findAll()) {
        if (r.languagePairString.isEmpty()) continue;
        try {
            auto course = recordings.loadLink<LearningCourse>(r.id, "course");
            if (course && course->deletedAt) continue;
            const QString userId = r.userId.value_or(QString());
            const QString normalized = CourseLinking::normalizedPair(r.languagePairString);
            if (isUsableUserId(userId) && (!course || !CourseLinking::matches(*course, normalized, userId))) {
                course = resolver.courseFor(r.languagePairString, userId);
                db.writeTxn([&] { recordings.setLink(r.id, "course", course->id); });
                ++count;
            }
            if (course) {
                count += alignParts<AudioListPart>(db, r.id, "audioListParts", course->id);
                count += alignParts<AudioStoryPart>(db, r.id, "audioStoryParts", course->id);
            }
        } catch (const std::exception& e) {
            migrationHelperLog().error(QStringLiteral("Failed to link recording %1 to LearningCourse").arg(r.id), e);
        }
    }
    return count;
}

std::int64_t MigrationHelper::linkWordListsToLearningCoursesIfNeeded(isar::Isar& db) {
    return runAppSettingsMigration(
        db, [](const AppSettings& s) { return s.isWordListsLinkedToLearningCoursesV22; },
        QStringLiteral("word lists LearningCourse links"),
        [](AppSettings& s) { s.isWordListsLinkedToLearningCoursesV22 = true; }, linkWordListsToLearningCourses);
}

std::int64_t MigrationHelper::linkFlashcardsSessionsToLearningCoursesIfNeeded(isar::Isar& db) {
    return runAppSettingsMigration(
        db, [](const AppSettings& s) { return s.isFlashcardsSessionsLinkedToLearningCoursesV22; },
        QStringLiteral("flashcards sessions LearningCourse links"),
        [](AppSettings& s) { s.isFlashcardsSessionsLinkedToLearningCoursesV22 = true; },
        linkFlashcardsSessionsToLearningCourses);
}

std::int64_t MigrationHelper::linkAudioRecordingsToLearningCoursesIfNeeded(isar::Isar& db) {
    return runAppSettingsMigration(
        db, [](const AppSettings& s) { return s.isAudioRecordingsLinkedToLearningCoursesV22; },
        QStringLiteral("audio recordings LearningCourse links"),
        [](AppSettings& s) { s.isAudioRecordingsLinkedToLearningCoursesV22 = true; },
        linkAudioRecordingsToLearningCourses);
}

QCoro::Task<IsarRepairs::LanguagePairOutcome> MigrationRepairs::migrateLanguagePairFormats(isar::Isar& db) {
    const MigrationResult r = MigrationHelper::migrateLanguagePairFormats(db);
    co_return LanguagePairOutcome{.hasMigrations = r.hasMigrations(), .text = r.toString()};
}

QCoro::Task<std::int64_t> MigrationRepairs::fixLearningCourseLanguageCodes(isar::Isar& db) {
    co_return MigrationHelper::fixLearningCourseLanguageCodes(db);
}

QCoro::Task<std::int64_t> MigrationRepairs::migrateFlashcardsSessionOutcome(isar::Isar& db) {
    co_return MigrationHelper::migrateFlashcardsSessionOutcome(db);
}

}  // namespace tavirol
