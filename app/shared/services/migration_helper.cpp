/*
 * Brings stored records of older shapes up to date and links records to learning courses. The
 * pair-text repair is driven by a list of record kinds: LanguagePairRepair walks that list,
 * collects the candidate ids of a kind once and hands them in slices to the kind's own repair
 * function, which reads in one transaction and writes in another. The link passes compare each
 * record's course with its pair text and user, and ask CourseLinking for another course where they
 * disagree. One-shot passes are guarded by flags in AppSettings. A record or group that fails to
 * link is logged, and the pass goes on with the next.
 */
#include "shared/services/migration_helper.h"

#include "base/async/in_background.h"
#include "services/logger/logger_service.h"
#include "shared/models/app_settings.h"
#include "shared/models/flashcards_session.h"
#include "shared/models/profile.h"
#include "shared/models/recording.h"
#include "shared/models/term_information.h"
#include "shared/models/word_isar.h"
#include "shared/models/word_list.h"
#include "shared/repositories/course_linking.h"
#include "shared/repositories/terms_reader.h"
#include "shared/utils/country_code_map.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <span>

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
    // The format test comes before the parser, so a text already in stored form is not parsed at
    // all. A text that passes the test but cannot be parsed gives none as well, which leaves its
    // record unchanged and uncounted.
    if (!LanguagePairX::isLegacyFormat(text)) return std::nullopt;
    try {
        return LanguagePairX::stringValue(LanguagePair::fromString(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Rows whose pair text may be legacy: it has a "_" and no "-". The exact test follows.
Condition mayBeLegacy(const std::string& property) {
    // "en_es" passes; "en-US_es-ES" has a "_" too but is dropped for its "-". Other texts with a
    // "_" can also pass, so a row found here is a candidate and canonicalOfLegacy still decides.
    return Condition::contains(property, QStringLiteral("_")) && !Condition::contains(property, QStringLiteral("-"));
}

// What the repair of one record did: whether the record counts, whether it changed.
struct RecordRepair {
    // The two are separate because a record can count without being written, for example a term
    // information whose bare code has no known country.
    bool counts = false;
    bool changed = false;
};

// One kind of record the pair-text repair visits: how its candidates are found, how a chunk
// of them is repaired (giving how many count) and which count of the result is its own.
struct PairRepairKind {
    // A pointer to member, so runChunk can add to the right field of its result without a case for
    // each kind.
    std::int64_t MigrationResult::*count;
    std::function<std::vector<isar::Id>(isar::Isar&)> candidates;
    std::function<std::int64_t(isar::Isar&, std::span<const isar::Id>)> repair;
};

// A kind whose records `fix` repairs one by one. The chunk is read in one read transaction
// and its changed records written in one write transaction; a chunk that changes nothing
// writes nothing.
template <class T>
PairRepairKind pairRepairKindOf(std::int64_t MigrationResult::*count,
                      std::function<std::vector<isar::Id>(const isar::Collection<T>&)> candidates,
                      std::function<RecordRepair(T&)> fix) {
    // Both functions are captured by copy: the kinds are kept in a static list and outlive the
    // arguments they were built from.
    return {count, [candidates](isar::Isar& db) { return candidates(db.collection<T>()); },
            [fix](isar::Isar& db, std::span<const isar::Id> ids) {
                auto collection = db.collection<T>();
                std::vector<T> changed;
                std::int64_t counted = 0;
                db.readTxn([&] {
                    for (const isar::Id id : ids) {
                        auto record = collection.get(id);
                        // The ids were listed before the first chunk of this kind ran, so a record
                        // may be gone by the time its chunk is read. It is skipped and not
                        // counted.
                        if (!record) continue;
                        const RecordRepair done = fix(*record);
                        if (done.counts) ++counted;
                        if (done.changed) changed.push_back(std::move(*record));
                    }
                });
                // Whole records are put back as they were read, so nothing else may write them
                // between the read and this write, or that change would be lost.
                if (!changed.empty()) db.writeTxn([&] { collection.putAll(changed); });
                return counted;
            }};
}

// A kind whose pair text is `member`. Its candidates are the rows of the schema's partial
// index `partialIndex` (read from the index alone) when it has one, else those whose
// `property` may be legacy; a legacy text counts.
template <class T>
PairRepairKind pairTextKind(std::int64_t MigrationResult::*count, const std::string& property, QString T::*member,
                            const std::string& partialIndex = {}) {
    return pairRepairKindOf<T>(
        count,
        [property, partialIndex](const isar::Collection<T>& collection) {
            // Either way just the ids are listed here; the records are read later, chunk by chunk.
            return partialIndex.empty() ? collection.filter(mayBeLegacy(property)).findIds()
                                        : collection.idsInPartialIndex(partialIndex);
        },
        [member](T& record) {
            const auto canonical = canonicalOfLegacy(record.*member);
            if (!canonical) return RecordRepair{};
            // The stored form equals the text already there, so the record counts as legacy but is
            // kept out of the write.
            if (*canonical == record.*member) return RecordRepair{.counts = true};
            record.*member = *canonical;
            return RecordRepair{.counts = true, .changed = true};
        });
}

// A profile's current pair and its list of pairs; a profile with a legacy text counts.
RecordRepair repairProfile(Profile& p) {
    bool touched = false;
    auto repairText = [&](QString& text) {
        if (auto canonical = canonicalOfLegacy(text)) {
            // Texts are replaced in place, so the list keeps its length and order. One legacy text
            // among several is enough to have the whole profile written and counted once.
            text = *canonical;
            touched = true;
        }
    };
    if (p.currentLanguagePairString) repairText(*p.currentLanguagePairString);
    if (p.languagePairsStrings) {
        for (auto& entry : *p.languagePairsStrings) repairText(entry);
    }
    return {.counts = touched, .changed = touched};
}

// Bare language codes get their flag country; every candidate counts.
RecordRepair repairTermInformation(TermInformation& info) {
    bool changed = false;
    // Pointers to the two fields, so that each is edited inside the record itself and they are
    // judged apart: one may gain a country while the other stays.
    for (QString* code : {&info.language, &info.translationLanguage}) {
        // A code with a "-" already carries its country; appending another would spoil it.
        if (code->contains(QLatin1Char('-'))) continue;
        // If the table gives US for "en", the code becomes "en-US". A code it does not know stays
        // bare, and the record still counts, so a count above zero does not prove that anything
        // was written.
        if (auto country = CountryCodeMap::countryFor(*code)) {
            *code = *code + QLatin1Char('-') + *country;
            changed = true;
        }
    }
    return {.counts = true, .changed = changed};
}

// The kinds in the order the repair visits them.
const std::vector<PairRepairKind>& pairRepairKinds() {
    // Built once at the first call. LanguagePairRepair remembers its place as an index into this
    // list between chunks, so the list must keep its order and length while a repair is under way.
    static const std::vector<PairRepairKind> kinds{
        pairTextKind(&MigrationResult::words, "languagePairString", &WordIsar::languagePairString, "legacyPair"),
        pairRepairKindOf<Profile>(
            &MigrationResult::profiles, [](const isar::Collection<Profile>& c) { return c.where().findIds(); },
            repairProfile),
        pairTextKind(&MigrationResult::wordLists, "languagePair", &WordList::languagePair),
        pairTextKind(&MigrationResult::flashcardsSessions, "languagePairString", &FlashcardsSession::languagePairString),
        pairTextKind(&MigrationResult::recordings, "languagePairString", &Recording::languagePairString),
        pairTextKind(&MigrationResult::audioListParts, "languagePairString", &AudioListPart::languagePairString),
        pairTextKind(&MigrationResult::audioStoryParts, "languagePairString", &AudioStoryPart::languagePairString),
        pairRepairKindOf<TermInformation>(
            &MigrationResult::termInformations,
            [](const isar::Collection<TermInformation>& c) { return c.idsInPartialIndex("bareLanguage"); },
            repairTermInformation),
    };
    return kinds;
}


// Runs a pass once: reads the flag, runs, then sets and stores the flag.
std::int64_t runAppSettingsMigration(isar::Isar& db, const std::function<bool(const AppSettings&)>& isSet,
                                     const QString& name, const std::function<void(AppSettings&)>& set,
                                     const std::function<std::int64_t(isar::Isar&)>& pass) {
    // The flag is stored after the pass has returned. If the pass throws or the process ends
    // first, the flag stays unset and the next call runs the pass again, which passes over records
    // whose link already fits.
    AppSettings settings = AppSettings::load(db);
    if (isSet(settings)) {
        migrationHelperLog().debug(name + QStringLiteral(" already migrated"));
        return 0;
    }
    const std::int64_t count = pass(db);
    db.writeTxn([&] {
        // The settings are loaded again inside the transaction. Storing the copy read before the
        // pass would undo any setting changed while the pass ran.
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
    // One resolver serves the whole pass, while each link below gets a write transaction of its
    // own, so a failure at one record leaves the links made before it in place.
    CourseLinking::Resolver resolver(db);
    std::int64_t count = 0;
    for (const auto& record : collection.findAll()) {
        try {
            const QString& text = record.*pairText;
            if (text.isEmpty() || !MigrationHelper::isUsableUserId(record.userId)) continue;
            // The word "template" is needed because the type of the collection depends on T;
            // without it the "<" would be read as a comparison.
            const auto linked = collection.template loadLink<LearningCourse>(record.id, "course");
            const QString normalized = CourseLinking::normalizedPair(text);
            // A record is left alone in two cases: its course is marked deleted, so the record is
            // not moved to another one, or its course already fits the pair and the user. A record
            // with no course, or with a live one that does not fit, goes on to the resolver.
            if (linked && (linked->deletedAt || CourseLinking::matches(*linked, normalized, record.userId))) continue;
            const std::optional<LearningCourse> course = resolver.courseFor(text, record.userId);
            // With no course to offer, the record keeps the link it has, even one that does not
            // fit.
            if (!course) continue;
            db.writeTxn([&] { collection.setLink(record.id, "course", course->id); });
            ++count;
        } catch (const std::exception& e) {
            // The failure text ends in a space and the id follows it, as in "Failed to link word
            // list 12 to LearningCourse".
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
    // The parts to change are gathered first, so that a recording whose parts all agree opens no
    // write transaction.
    std::vector<std::int64_t> toLink;
    for (const std::int64_t partId : recordings.linkedIds(recordingId, link)) {
        const auto current = parts.linkedId(partId, "course");
        // A part without a course and a part on another course are treated alike: both move to the
        // recording's course.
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
    // Each arg() fills the lowest marker still left, so the calls must stay in the order of the
    // markers. "%10" is read as marker ten, not as "%1" followed by a zero.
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

// The comparison is exact and minds case: "Unknown" is refused, while "unknown" or a text of
// spaces would pass.
bool MigrationHelper::isUsableUserId(const QString& userId) { return !userId.isEmpty() && userId != kUnknownUser; }

MigrationResult MigrationHelper::migrateLanguagePairFormats(isar::Isar& db) {
    LanguagePairRepair repair;
    // The body is empty because runChunk does the work and moves its own position on; the loop
    // ends at the first false.
    while (repair.runChunk(db)) {
    }
    return repair.result();
}

// A size of 0 is raised to 1. With 0 a chunk would cover no ids, the position would not move, and
// runChunk would return true without end.
LanguagePairRepair::LanguagePairRepair(std::size_t chunkSize) : chunkSize_(std::max<std::size_t>(chunkSize, 1)) {}

bool LanguagePairRepair::runChunk(isar::Isar& db) {
    const auto& kinds = pairRepairKinds();
    // Moving to the next kind also clears listed_, so its candidates are collected afresh. Kinds
    // without candidates are passed over within the same call; the break leaves the loop before
    // the step, so a kind with ids left stays current.
    for (; kind_ < kinds.size(); ++kind_, listed_ = false) {
        if (!listed_) {
            ids_ = kinds[kind_].candidates(db);
            next_ = 0;
            listed_ = true;
        }
        if (next_ < ids_.size()) break;
    }
    // kind_ stays at the end of the list, so further calls give false too.
    if (kind_ == kinds.size()) return false;
    // With 2500 ids and a chunk size of 1000 the slices are 0 to 1000, 1000 to 2000 and 2000 to
    // 2500; the call after that finds next_ at the end and goes on to the next kind.
    const std::size_t end = std::min(ids_.size(), next_ + chunkSize_);
    const PairRepairKind& kind = kinds[kind_];
    // The count and next_ change after the repair has returned. If it throws, both keep their
    // values and another call would take the same slice again.
    result_.*kind.count += kind.repair(db, std::span<const isar::Id>(ids_).subspan(next_, end - next_));
    next_ = end;
    return true;
}

std::int64_t MigrationHelper::fixLearningCourseLanguageCodes(isar::Isar& db) {
    auto courses = db.collection<LearningCourse>();
    auto all = courses.findAll();
    if (all.empty()) return 0;
    migrationHelperLog().info(QStringLiteral("Checking %1 courses for incorrect language codes").arg(all.size()));
    std::vector<LearningCourse> changed;
    for (auto& c : all) {
        // The key is taken as the truth and the two codes as derived from it. A key that does not
        // split into exactly two parts at "_" gives nothing to compare with, so its course is
        // skipped.
        const QStringList parts = c.normalizedLanguagePair.split(QLatin1Char('_'));
        if (parts.size() != 2) continue;
        if (c.learningLanguageCode == parts[0] && c.translationLanguageCode == parts[1]) continue;
        // Logged before the assignments below, because the message shows the old codes next to the
        // new ones.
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
    // All corrected courses go into one transaction, so they are stored together.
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
            // An outcome that is already there is kept, whatever the remembered flag says.
            if (stat.outcome) continue;
            stat.outcome = stat.wasRemembered ? LearningSessionWordOutcome::remember : LearningSessionWordOutcome::dontRemember;
            ++entries;
            touched = true;
        }
        // Sessions with nothing to fill in are not written. The result counts entries, not
        // sessions: one session with three filled entries and one with none give 3, with one
        // session stored.
        if (touched) changed.push_back(std::move(s));
    }
    // The sessions and the flag share one transaction, so the flag cannot be stored without the
    // outcomes it vouches for. It runs even when there are no sessions, so the pass is marked as
    // done then too.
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
    // The groups keep the order in which their keys were first met. The hash holds positions
    // rather than pointers, since the vector may move its elements as it grows.
    std::vector<Group> groups;
    QHash<QString, std::size_t> index;
    for (const auto& term : unlinked) {
        try {
            // A term with an empty pair text gets one built from its language pair. If that
            // throws, the term is logged and left out, and the others are still grouped.
            const QString text = !term.languagePairString.isEmpty()
                                     ? term.languagePairString
                                     : LanguagePairX::stringValue(WordIsarX::languagePair(term));
            if (text.isEmpty()) continue;
            // Texts that normalize to the same key share a group. Terms 1, 2 and 3 with keys a, b
            // and a give the groups a with 1 and 3, and b with 2, so two courses are looked up
            // instead of three.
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
            // The key serves to find a course, but a new one is made from the text of the group's
            // first term as it was stored.
            if (isNew) course = CourseLinking::newPending(g.firstText, userId);
            // The new course and the links to it are written in one transaction, the course first
            // because the links refer to its id. A failure here costs this group alone.
            db.writeTxn([&] {
                if (isNew) db.collection<LearningCourse>().put(*course);
                for (const std::int64_t id : g.ids) terms.setLink(id, "course", course->id);
            });
            // Added after the transaction has ended, so a group that failed is not in the count.
            count += static_cast<std::int64_t>(g.ids.size());
        } catch (const std::exception& e) {
            migrationHelperLog().error(QStringLiteral("Failed to migrate words for %1 (user: %2)").arg(g.key, userId), e);
        }
    }
    return count;
}

// The user id is taken by value: the coroutine is suspended while the worker looks, and a
// reference could outlive the caller's string. The lambda holds a copy of its own for the same
// reason.
QCoro::Task<bool> MigrationHelper::hasWordsWithoutCourseOfUser(const isar::Isar& db, QString userId) {
    if (!isUsableUserId(userId)) co_return false;
    QCoro::Task<std::optional<bool>> looking = readTermsOnDeckWorker(db, [userId](isar::Isar& reader) {
        // The limit lets the count stop at the first match, since the question is whether there is
        // one and not how many.
        return reader.collection<WordIsar>()
                   .filter(WordIsarQuery::userIdEqualTo(userId) && WordIsarQuery::courseIsNull())
                   .limit(1)
                   .count() > 0;
    });
    const std::optional<bool> found = co_await std::move(looking);
    // No answer is taken as yes. The caller may then start a link pass for nothing, which returns
    // 0 when no term lacks a course, whereas a wrong no would leave terms unlinked.
    co_return found.value_or(true);
}

std::int64_t MigrationHelper::linkWordListsToLearningCourses(isar::Isar& db) {
    return linkRecords<WordList>(db, &WordList::languagePair, QStringLiteral("Failed to link word list "));
}

std::int64_t MigrationHelper::linkFlashcardsSessionsToLearningCourses(isar::Isar& db) {
    return linkRecords<FlashcardsSession>(db, &FlashcardsSession::languagePairString,
                                          QStringLiteral("Failed to link flashcards session "));
}

// Differs from linkRecords in that the user id may be unset and the parts of a recording must
// follow its course. The result adds both: a recording that is relinked and has three parts, one
// of them already on the course, gives 1 + 2 = 3.
std::int64_t MigrationHelper::linkAudioRecordingsToLearningCourses(isar::Isar& db) {
    auto recordings = db.collection<Recording>();
    CourseLinking::Resolver resolver(db);
    std::int64_t count = 0;
    for (const auto& r : recordings.findAll()) {
        if (r.languagePairString.isEmpty()) continue;
        try {
            auto course = recordings.loadLink<LearningCourse>(r.id, "course");
            // A recording on a deleted course is left as it is, and so are its parts.
            if (course && course->deletedAt) continue;
            const QString userId = r.userId.value_or(QString());
            const QString normalized = CourseLinking::normalizedPair(r.languagePairString);
            // An unusable user id stops the search for a course but not the alignment below: a
            // recording that already has a course still passes it on to its parts.
            if (isUsableUserId(userId) && (!course || !CourseLinking::matches(*course, normalized, userId))) {
                if (auto found = resolver.courseFor(r.languagePairString, userId)) {
                    // The alignment below uses the replaced value, so the parts go to the new
                    // course. When nothing is found, the course loaded above stays and the parts
                    // are aligned with that one.
                    course = std::move(found);
                    db.writeTxn([&] { recordings.setLink(r.id, "course", course->id); });
                    ++count;
                }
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

// Each link pass has a flag of its own, so one that is done does not hold back the others.
std::int64_t MigrationHelper::linkFlashcardsSessionsToLearningCoursesIfNeeded(isar::Isar& db) {
    return runAppSettingsMigration(
        db, [](const AppSettings& s) { return s.isFlashcardsSessionsLinkedToLearningCoursesV22; },
        QStringLiteral("flashcards sessions LearningCourse links"),
        [](AppSettings& s) { s.isFlashcardsSessionsLinkedToLearningCoursesV22 = true; },
        linkFlashcardsSessionsToLearningCourses);
}

// The number of links in the log includes the parts, so it can exceed the number of recordings.
std::int64_t MigrationHelper::linkAudioRecordingsToLearningCoursesIfNeeded(isar::Isar& db) {
    return runAppSettingsMigration(
        db, [](const AppSettings& s) { return s.isAudioRecordingsLinkedToLearningCoursesV22; },
        QStringLiteral("audio recordings LearningCourse links"),
        [](AppSettings& s) { s.isAudioRecordingsLinkedToLearningCoursesV22 = true; },
        linkAudioRecordingsToLearningCourses);
}

QCoro::Task<IsarRepairs::LanguagePairOutcome> MigrationRepairs::migrateLanguagePairFormats(isar::Isar& db) {
    // Shared, so that a chunk under way keeps the handle open should this frame end first.
    const std::shared_ptr<isar::Isar> handle = db.shared_from_this();
    // Shared with the worker like the handle: the repair holds the position and the counts, which
    // must last from one chunk to the next.
    const auto repair = std::make_shared<LanguagePairRepair>(chunkSize_);
    for (;;) {
        // The next chunk is started after the one before has been awaited. The repair's fields
        // have no lock and rely on this order.
        QCoro::Task<bool> chunk = inBackground([handle, repair] { return repair->runChunk(*handle); });
        if (!co_await chunk) break;
    }
    const MigrationResult r = repair->result();
    co_return LanguagePairOutcome{.hasMigrations = r.hasMigrations(), .text = r.toString()};
}

// Nothing is awaited inside, so unlike the pair-text repair this one runs in one go, without
// giving up the thread.
QCoro::Task<std::int64_t> MigrationRepairs::fixLearningCourseLanguageCodes(isar::Isar& db) {
    co_return MigrationHelper::fixLearningCourseLanguageCodes(db);
}

QCoro::Task<std::int64_t> MigrationRepairs::migrateFlashcardsSessionOutcome(isar::Isar& db) {
    co_return MigrationHelper::migrateFlashcardsSessionOutcome(db);
}

}  // namespace tavirol
