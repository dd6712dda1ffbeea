/*
 * Builds the saved term, records its answers and maps it to the database. A term's answer history
 * is a string with one character per answer; the learned state, the score, the next review date
 * and the confidence check are all worked out from that string. Answering appends to it and then
 * reschedules the term. The display helpers prefer texts from the linked dictionary record and
 * fall back to the term's own, so they see linked texts only after the links have been loaded.
 * Schema, queries and link functions share the same stored names as plain strings, so a renamed
 * property, index or link must change in each place together.
 */
#include "shared/models/word_isar.h"

#include "base/time/clock.h"
#include "shared/managers/spaced_repetition.h"
#include "shared/models/example_text_normalizer.h"
#include "shared/extensions/string_ext.h"
#include "shared/models/text_display.h"

namespace tavirol {

namespace WordIsarSources {

// The switch has no default branch, so a compiler with switch warnings can point out a source that
// was added without a name. The return after it covers a value cast from a number outside the
// enum.
QString name(WordIsarSource s) {
    switch (s) {
        case WordIsarSource::onboarding: return QStringLiteral("onboarding");
        case WordIsarSource::placementTest: return QStringLiteral("placementTest");
        case WordIsarSource::manual: return QStringLiteral("manual");
        case WordIsarSource::highlight: return QStringLiteral("highlight");
        case WordIsarSource::dailyWord: return QStringLiteral("dailyWord");
        case WordIsarSource::publicDeck: return QStringLiteral("publicDeck");
        case WordIsarSource::collection: return QStringLiteral("collection");
        case WordIsarSource::universeMap: return QStringLiteral("universeMap");
        case WordIsarSource::unknown: return QStringLiteral("unknown");
        case WordIsarSource::termsPicker: return QStringLiteral("termsPicker");
        case WordIsarSource::imported: return QStringLiteral("imported");
    }
    return QStringLiteral("unknown");
}

QString toString(WordIsarSource s) { return QStringLiteral("WordIsarSource.") + name(s); }

WordIsarSource fromStored(int byte) {
    // The upper bound is the position of the last source. A source added as 11 would still be
    // written as 11 by toStored but read back as unknown until this bound is raised.
    if (byte < 0 || byte > 10) return WordIsarSource::unknown;
    return static_cast<WordIsarSource>(byte);
}

}  // namespace WordIsarSources

namespace WordIsarTexts {
QString toString(WordIsarText t) {
    switch (t) {
        case WordIsarText::origin: return QStringLiteral("WordIsarText.origin");
        case WordIsarText::translation: return QStringLiteral("WordIsarText.translation");
        case WordIsarText::example: return QStringLiteral("WordIsarText.example");
    }
    return {};
}
}  // namespace WordIsarTexts

namespace TermRepetitions {
QString name(TermRepetition r) {
    switch (r) {
        case TermRepetition::remember: return QStringLiteral("remember");
        case TermRepetition::almost: return QStringLiteral("almost");
        case TermRepetition::matchPairs: return QStringLiteral("matchPairs");
        case TermRepetition::dontRemember: return QStringLiteral("dontRemember");
        case TermRepetition::learned: return QStringLiteral("learned");
    }
    return {};
}
QString toString(TermRepetition r) { return QStringLiteral("TermRepetition.") + name(r); }
}  // namespace TermRepetitions

// Fields without an option keep their defaults: no remoteId, no memory state, not rejected. That
// alone puts a saved new term into the "syncWaiting" index, although syncPending is false. The
// pair text comes from options.languagePair and not from the course, so a caller that gives only a
// course stores the default pair as text, while languagePair() still answers with the course's
// pair.
WordIsar WordIsar::create(const QString& userId, Options options) {
    WordIsar w;
    w.userId = userId;
    w.createdAt = clockPod().now();
    w.englishText = std::move(options.englishText);
    w.exampleOfUse = std::move(options.exampleOfUse);
    w.languagePairString = LanguagePairX::stringValue(options.languagePair.value_or(LanguagePair::defaultPair()));
    w.lastRepetitionDate = clockPod().now();
    // The term becomes due as soon as the clock moves on. A history passed in the options does not
    // shift this date; only a later answer computes one from the score.
    w.nextRepetitionDate = clockPod().now();
    w.text = std::move(options.text);
    w.remoteLexemeId = options.remoteLexemeId;
    w.remoteSenseId = options.remoteSenseId;
    w.repetitions = std::move(options.repetitions);
    w.source = options.source;
    w.translation = std::move(options.translation);
    w.course = std::move(options.course);
    return w;
}

WordIsar WordIsar::temporary(const LanguagePair& pair) {
    Options o;
    o.languagePair = pair;
    return create(QStringLiteral("unnecessary"), std::move(o));
}

// The clock is read once, so the last and next dates are based on the same instant. The answer has
// to be appended before the score is taken, otherwise the next review would be planned from the
// history without it.
void WordIsar::answer(TermRepetition r) {
    const Instant now = clockPod().now();
    lastRepetitionDate = now;
    repetitions.append(QChar(TermRepetitions::toChar(r)));
    nextRepetitionDate = SpacedRepetition::calculateNextRepetitionDate(now, repetitionsScoreOf(repetitions));
}

void WordIsar::remember() { answer(TermRepetition::remember); }
void WordIsar::almostRemember() { answer(TermRepetition::almost); }
void WordIsar::matchPairsRemember() { answer(TermRepetition::matchPairs); }
void WordIsar::dontRemember() { answer(TermRepetition::dontRemember); }
void WordIsar::markAsLearned() { answer(TermRepetition::learned); }

void WordIsar::markAsRevisionNeeded() {
    // Without this guard, a term that was not learned would lose its memory state and have its
    // review date recomputed.
    if (!WordIsarX::isLearned(*this)) return;
    repetitions.remove(QLatin1Char('9'));
    // Counts from the last answer and not from now, so the new date can already be past, which
    // makes the term due at once.
    nextRepetitionDate = SpacedRepetition::calculateNextRepetitionDate(lastRepetitionDate, repetitionsScoreOf(repetitions));
    // Both halves are cleared together; memoryState() reports a state only when both are present.
    memoryStability.reset();
    memoryDifficulty.reset();
}

namespace {
// An absent id prints as "null", which keeps it distinct from an id of 0.
QString optText(const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
// Printed in local time, so the same term gives different text in different time zones.
QString instantText(Instant t) { return t.toLocal().toString(Qt::ISODateWithMs); }
}  // namespace

// Leaves out the term's text, translation and example as well as the sync fields, so two terms
// that print alike may still differ.
QString WordIsar::toString() const {
    const QStringList parts = {
        QStringLiteral("id: ") + QString::number(id),
        QStringLiteral("createdAt: ") + instantText(createdAt),
        QStringLiteral("languagePairString: ") + languagePairString,
        QStringLiteral("lastRepetitionDate: ") + instantText(lastRepetitionDate),
        QStringLiteral("nextRepetitionDate: ") + instantText(nextRepetitionDate),
        QStringLiteral("userId: ") + userId,
        QStringLiteral("remoteSenseId: ") + optText(remoteSenseId),
        QStringLiteral("remoteLexemeId: ") + optText(remoteLexemeId),
        QStringLiteral("repetitions: ") + repetitions,
    };
    return QStringLiteral("WordIsar(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// An empty history scores 0.
double repetitionsScoreOf(const QString& history) {
    double score = 0.0;
    for (QChar c : history) {
        score += TermRepetitions::weight(TermRepetitions::fromChar(c));
        // Clamping inside the loop makes the order of answers matter. If two answers weighed -2
        // and then 3, the sum would go to 0 and then 3, whereas clamping once at the end would
        // give 1. Early failures on a new term therefore leave no debt to work off.
        if (score < 0) score = 0;
    }
    return score;
}

// Takes the bare history and not a term, so it can be passed to countRepetitions without loading
// whole records.
bool isReadyForConfidenceCheckOf(const QString& history) {
    if (history.contains(QLatin1Char('9'))) return false;
    int taken = 0;
    double sum = 0.0;
    // Walks from the newest answer back and stops after six, so an older "don't remember" no
    // longer blocks the check. With seven answers, one at index 0 is never reached; one at index 1
    // returns false.
    for (qsizetype i = history.size() - 1; i >= 0 && taken < 6; --i) {
        const TermRepetition r = TermRepetitions::fromChar(history.at(i));
        if (r == TermRepetition::learned) continue;
        if (r == TermRepetition::dontRemember) return false;
        sum += TermRepetitions::weight(r);
        ++taken;
    }
    // Five good answers are not enough, whatever they weigh, because taken stays at 5. With six,
    // the weights must average about 1.67 to reach 10.
    return taken == 6 && sum >= 10.0;
}

// The steps run from the inside out. Entities are decoded first so the later steps work on real
// characters, and capitalising comes last so it applies to the first letter of the final text.
QString exampleForDisplay(const QString& example) {
    return TextDisplay::capitalizeString(
        ExampleTextNormalizer::normalizeForDisplay(StringExt::decodeHtmlEntities(example)));
}

namespace WordIsarX {

namespace {
// A trimmed if present and not blank, otherwise B trimmed.
QString firstNonEmpty(const std::optional<QString>& a, const QString& b) {
    if (a) {
        QString t = a->trimmed();
        // A linked text of only spaces counts as missing, so the fallback is used. The result is
        // empty when both texts are blank.
        if (!t.isEmpty()) return t;
    }
    return b.trimmed();
}
// The member pointer lets the caller choose the field. With no linked record the result is empty,
// which sends firstNonEmpty to the term's own text.
std::optional<QString> info(const WordIsar& w, QString TermInformation::*field) {
    if (!w.information) return std::nullopt;
    return (*w.information).*field;
}
}  // namespace

QString displayText(const WordIsar& w) {
    // A null pointer stands for "no linked record"; otherwise the pointer refers into the term's
    // linked record, so no copy is made for the call.
    return TextDisplay::displayForm(w.information ? &w.information->text : nullptr, w.text);
}

QString displayTranslation(const WordIsar& w) {
    return TextDisplay::displayForm(w.information ? &w.information->translation : nullptr, w.translation);
}

QString displayExample(const WordIsar& w) {
    return exampleForDisplay(firstNonEmpty(info(w, &TermInformation::example), w.exampleOfUse));
}

// Only trimmed, without the display formatting that the other texts go through.
QString displayEnglishText(const WordIsar& w) {
    return firstNonEmpty(w.information ? w.information->englishEquivalent : std::nullopt, w.englishText);
}

std::pair<QString, LocaleCode> getTextAndLanguage(const WordIsar& w, WordIsarText which) {
    // Resolved before the switch, so a malformed pair text throws for every choice of text, even
    // though the text itself could be read.
    const LanguagePair pair = languagePair(w);
    switch (which) {
        case WordIsarText::origin: return {displayText(w), pair.originLanguage};
        case WordIsarText::translation: return {displayTranslation(w), pair.translationLanguage};
        case WordIsarText::example: return {displayExample(w), pair.originLanguage};
    }
    return {displayText(w), pair.originLanguage};
}

LanguagePair languagePair(const WordIsar& w) {
    // A loaded course wins, so a malformed pair text goes unnoticed until the same term is used
    // without its course.
    if (w.course) return w.course->languagePair();
    if (!w.languagePairString.isEmpty()) return LanguagePair::fromString(w.languagePairString);
    return LanguagePair::defaultPair();
}

// The mark counts anywhere in the history, not only at the end: a term answered again after being
// learned stays learned until markAsRevisionNeeded removes the mark.
bool isLearned(const WordIsar& w) { return w.repetitions.contains(QLatin1Char('9')); }

bool isDueForReview(const WordIsar& w) { return w.nextRepetitionDate < clockPod().now(); }

std::vector<TermRepetition> repetitionsList(const WordIsar& w) { return TermRepetitions::fromString(w.repetitions); }

double repetitionsScore(const WordIsar& w) { return repetitionsScoreOf(w.repetitions); }

std::optional<MemoryState> memoryState(const WordIsar& w) {
    if (!w.memoryStability || !w.memoryDifficulty) return std::nullopt;
    return MemoryState{*w.memoryStability, *w.memoryDifficulty};
}

bool isReadyForConfidenceCheck(const WordIsar& w) { return isReadyForConfidenceCheckOf(w.repetitions); }

}  // namespace WordIsarX

}  // namespace tavirol

namespace tavirol {

// The "source" property goes through two functions because it is stored as a number. A record
// without that number passes -1 to fromStored and reads as unknown.
const isar::CollectionSchema<WordIsar>& WordIsar::isarSchema() {
    // Built once, on the first call, and shared by reference afterwards. In the index conditions,
    // IS NOT 1 also accepts a null "syncRejected", so such a record counts as not refused. For
    // "legacyPair", "en_es" qualifies, while "en-US_es-ES" does not because it contains a hyphen.
    static const auto schema =
        isar::CollectionSchema<WordIsar>("WordIsar", &WordIsar::id)
            .property("createDate", &WordIsar::createdAt)
            .property("englishText", &WordIsar::englishText)
            .property("exampleOfUse", &WordIsar::exampleOfUse)
            .property("languagePairString", &WordIsar::languagePairString)
            .property("lastRepetitionDate", &WordIsar::lastRepetitionDate)
            .property("memoryDifficulty", &WordIsar::memoryDifficulty)
            .property("memoryStability", &WordIsar::memoryStability)
            .property("needsDictionaryDetails", &WordIsar::needsDictionaryDetails)
            .property("nextRepetitionDate", &WordIsar::nextRepetitionDate)
            .property("origin", &WordIsar::text)
            .property("remoteId", &WordIsar::remoteId)
            .property("remoteLexemeId", &WordIsar::remoteLexemeId)
            .property("remoteSenseId", &WordIsar::remoteSenseId)
            .property("repetitions", &WordIsar::repetitions)
            .property("score", &WordIsar::score)
            .property(
                "source", [](const WordIsar& w) { return WordIsarSources::toStored(w.source); },
                [](WordIsar& w, std::optional<int> b) { w.source = WordIsarSources::fromStored(b.value_or(-1)); })
            .property("syncChangedAt", &WordIsar::syncChangedAt)
            .property("syncContentChangedAt", &WordIsar::syncContentChangedAt)
            .property("syncId", &WordIsar::syncId)
            .property("syncPending", &WordIsar::syncPending)
            .property("syncRejected", &WordIsar::syncRejected)
            .property("syncedContentHash", &WordIsar::syncedContentHash)
            .property("syncedRepetitions", &WordIsar::syncedRepetitions)
            .property("translation", &WordIsar::translation)
            .property("userId", &WordIsar::userId)
            .index("syncId", {{"syncId"}})
            .index("remoteId", {{"remoteId"}})
            // The terms whose pair text may have the older shape of two bare codes ("en_es"),
            // which the start-up repair looks at; normally none, so the index stays empty.
            .partialIndex("legacyPair", {{"languagePairString"}},
                          R"(instr("languagePairString", '_') > 0 AND ifnull(instr("languagePairString", '-'), 0) = 0)")
            // The terms that wait to be sent (not refused, and changed or never confirmed), by
            // user: the sync engine reads its batches from here, never past the synced terms.
            .partialIndex("syncWaiting", {{"userId"}},
                          R"("syncRejected" IS NOT 1 AND ("syncPending" = 1 OR "remoteId" IS NULL))")
            // The downloaded terms whose dictionary details are still to be filled, by user.
            .partialIndex("detailsWaiting", {{"userId"}}, R"("needsDictionaryDetails" = 1 AND "remoteSenseId" IS NOT NULL)")
            .link("course", "LearningCourse")
            .link("information", "TermInformation");
    return schema;
}

namespace WordIsarQuery {
using isar::Condition;
Condition syncIdEqualTo(const QString& syncId) { return Condition::equalTo("syncId", syncId); }
Condition remoteIdEqualTo(std::int64_t remoteId) { return Condition::equalTo("remoteId", remoteId); }
Condition idEqualTo(std::int64_t id) { return Condition::idEqualTo(id); }
Condition userIdEqualTo(const QString& userId) { return Condition::equalTo("userId", userId); }
Condition createdAtBetween(Instant lower, Instant upper) { return Condition::between("createDate", lower, upper); }
Condition remoteIdIsNull() { return Condition::isNull("remoteId"); }
Condition remoteSenseIdIsNull() { return Condition::isNull("remoteSenseId"); }
Condition remoteSenseIdIsNotNull() { return Condition::isNotNull("remoteSenseId"); }
Condition remoteSenseIdEqualTo(std::int64_t id) { return Condition::equalTo("remoteSenseId", id); }
Condition needsDictionaryDetailsEqualTo() { return Condition::equalTo("needsDictionaryDetails", true); }
Condition syncPendingEqualTo() { return Condition::equalTo("syncPending", true); }
Condition syncRejectedEqualTo() { return Condition::equalTo("syncRejected", true); }
// Refers to the partial index by name, so the rule for what waits is written only in the schema
// and cannot drift from this query.
Condition waitsToBeSent() { return Condition::inPartialIndex("syncWaiting"); }
Condition waitsForDetails() { return Condition::inPartialIndex("detailsWaiting"); }
Condition course(Condition onCourse) { return Condition::link("course", std::move(onCourse)); }
Condition courseIsNull() { return Condition::linkIsNull("course"); }
Condition information(Condition onInformation) { return Condition::link("information", std::move(onInformation)); }
Condition informationIsNull() { return Condition::linkIsNull("information"); }
// Returns the query it was given, so calls can be chained.
isar::Query<WordIsar>& sortByNextRepetitionDate(isar::Query<WordIsar>& query) {
    return query.sortBy("nextRepetitionDate");
}
std::vector<QString> repetitionsProperty(const isar::Query<WordIsar>& query) {
    return query.property("repetitions", &WordIsar::repetitions);
}
// Keeps only a running count, so memory use does not grow with the number of histories as it does
// with repetitionsProperty.
std::int64_t countRepetitions(const isar::Query<WordIsar>& query, const std::function<bool(const QString&)>& counts) {
    std::int64_t n = 0;
    query.forEachProperty("repetitions", &WordIsar::repetitions, [&](const QString& history) {
        if (counts(history)) ++n;
    });
    return n;
}
}  // namespace WordIsarQuery

namespace WordIsarLinks {

// Linked records go first because the links need their ids, and the term goes before its links
// because they need its id too. A linked record that already has an id is not put again, so
// changes made to it in memory are not saved here.
std::int64_t putWithLinks(isar::Isar& db, WordIsar& term) {
    std::optional<std::int64_t> courseId;
    if (term.course) {
        if (term.course->id == kUnsavedRecordId) {
            // Works on a copy because the linked value is shared with other copies of the term.
            // The saved copy is then assigned back, so the id read below is that of the stored
            // record and a second save does not insert the course again.
            LearningCourse c = *term.course;
            db.collection<LearningCourse>().put(c);
            term.course = std::move(c);
        }
        courseId = term.course->id;
    }
    std::optional<std::int64_t> infoId;
    if (term.information) {
        if (term.information->id == kUnsavedRecordId) {
            TermInformation i = *term.information;
            db.collection<TermInformation>().put(i);
            term.information = std::move(i);
        }
        infoId = term.information->id;
    }
    auto terms = db.collection<WordIsar>();
    const std::int64_t id = terms.put(term);
    // Called even when there is no course, with an empty id, so the stored link follows the term
    // in memory. Load the links of a stored term before saving it this way if they are to be kept.
    terms.setLink(id, "course", courseId);
    terms.setLink(id, "information", infoId);
    return id;
}

// Looks the links up by term.id, so the term must already be stored. Whatever the two fields held
// before is replaced.
void load(isar::Isar& db, WordIsar& term) {
    auto terms = db.collection<WordIsar>();
    term.course = terms.loadLink<LearningCourse>(term.id, "course");
    term.information = terms.loadLink<TermInformation>(term.id, "information");
}

}  // namespace WordIsarLinks

}  // namespace tavirol
