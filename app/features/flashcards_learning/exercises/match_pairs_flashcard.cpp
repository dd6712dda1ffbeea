/*
 * Runs one match-pairs card from the shuffled columns to the report to the lesson engine.
 * cardReplaced deals the two columns and clears all progress, and the tiles and their rectangles
 * then feed two input paths: tileTapped pairs a tap with the remembered candidate, while
 * dragStarted and dragReleased pair by the release point. Both paths end in join or charge, then a
 * changed signal, then maybeFinish. A term has the same id in both columns, so a tile is
 * identified only by id and side together. Once finishing_ is set, input no longer alters the
 * pairs or the mistakes.
 */
#include "features/flashcards_learning/exercises/match_pairs_flashcard.h"

#include "features/flashcards_learning/exercises/lesson_card_voice.h"
#include "features/flashcards_learning/exercises/lesson_exercise_ports.h"
#include "shared/components/lesson_engine.h"
#include "shared/helpers/debounce_timer.h"
#include "shared/helpers/guarded.h"
#include "shared/models/word_isar.h"
#include "shared/services/user_preference_service.h"

#include <QRandomGenerator>
#include <QVariantMap>

namespace tavirol {

namespace {
QString sideName(MatchTileContent side) {
    return side == MatchTileContent::origin ? QStringLiteral("origin") : QStringLiteral("translation");
}
// Any name other than "origin" is read as the translation side, so a misspelt side from the view
// raises no error.
MatchTileContent sideFrom(const QString& name) {
    return name == QLatin1String("origin") ? MatchTileContent::origin : MatchTileContent::translation;
}
MatchTileContent other(MatchTileContent side) {
    return side == MatchTileContent::origin ? MatchTileContent::translation : MatchTileContent::origin;
}
// The side is part of the key because one id has a tile in each column: word 12 is stored under
// "origin_12" and "translation_12".
QString rectKey(MatchTileContent side, std::int64_t id) { return sideName(side) + u'_' + QString::number(id); }
}  // namespace

MatchPairsFlashcardModel::MatchPairsFlashcardModel(QObject* parent)
    : ExerciseCardModel(parent), finish_(debounceTimersPod().create()) {}

// The pending callback captures this, so it must not outlive the model.
MatchPairsFlashcardModel::~MatchPairsFlashcardModel() { finish_->cancel(); }

void MatchPairsFlashcardModel::cardReplaced() {
    // Cancelled before the reset: a finish still waiting from the previous card would otherwise
    // report the new card as complete, with an emptied mistakes map.
    finish_->cancel();
    translationOrder_.clear();
    originOrder_.clear();
    candidate_.reset();
    dragged_.reset();
    mismatchedOrigin_.reset();
    mismatchedTranslation_.reset();
    matched_.clear();
    mistakes_.clear();
    rects_.clear();
    finishing_ = false;
    if (card() && card()->words()) {
        // The function gets n and must return an index from 0 to n - 1; anything larger would
        // index past the list in the shuffle.
        const auto random = below_ ? below_ : [](std::size_t n) { return static_cast<std::size_t>(QRandomGenerator::global()->bounded(static_cast<quint64>(n))); };
        const std::vector<WordRef> cardTerms = *card()->words();
        const auto shuffled = [&] {
            std::vector<WordRef> list;
            // Null words are dropped here, which lets order, tiles and term dereference the
            // entries without a check.
            for (const WordRef& w : cardTerms)
                if (w) list.push_back(w);
            // Fisher-Yates from the end: for five words i runs 5, 4, 3, 2, so four draws are made
            // and each swap fixes the place i - 1. Lists of zero or one word make no draw.
            for (std::size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[random(i)]);
            return list;
        };
        // Two separate calls give each column its own order over the same set of words.
        translationOrder_ = shuffled();
        originOrder_ = shuffled();
    }
    emit changed();
}

std::vector<std::int64_t> MatchPairsFlashcardModel::order(MatchTileContent side) const {
    std::vector<std::int64_t> ids;
    for (const WordRef& w : side == MatchTileContent::origin ? originOrder_ : translationOrder_) ids.push_back(w->id);
    return ids;
}

QString MatchPairsFlashcardModel::draggingSide() const { return dragged_ ? sideName(dragged_->second) : QString(); }

bool MatchPairsFlashcardModel::isMatched(std::int64_t id) const {
    return std::find(matched_.begin(), matched_.end(), id) != matched_.end();
}

// Searching one column is enough, since both hold the same words. Null means the id is not on this
// card, which the input methods use to reject stale or foreign ids.
WordRef MatchPairsFlashcardModel::term(std::int64_t id) const {
    for (const WordRef& w : originOrder_)
        if (w->id == id) return w;
    return nullptr;
}

QVariantList MatchPairsFlashcardModel::tiles(MatchTileContent side) const {
    const auto& list = side == MatchTileContent::origin ? originOrder_ : translationOrder_;
    // An empty optional compares unequal to every id, so without a mismatch no tile in the column
    // is marked.
    const auto& mismatch = side == MatchTileContent::origin ? mismatchedOrigin_ : mismatchedTranslation_;
    QVariantList out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const WordRef& w = list[i];
        QString corner = QStringLiteral("none");
        // Only the first and fifth tiles get a corner, on the outer side of their column: left for
        // translations, right for terms. A column with fewer than five tiles has no bottom corner.
        if (i == 0) corner = side == MatchTileContent::translation ? QStringLiteral("topLeft") : QStringLiteral("topRight");
        else if (i == 4) corner = side == MatchTileContent::translation ? QStringLiteral("bottomLeft") : QStringLiteral("bottomRight");
        QVariantMap t;
        t.insert(QStringLiteral("id"), static_cast<qlonglong>(w->id));
        t.insert(QStringLiteral("text"), side == MatchTileContent::origin ? WordIsarX::displayText(*w) : WordIsarX::displayTranslation(*w));
        t.insert(QStringLiteral("matched"), isMatched(w->id));
        // The pair joined last plays the join effect on both of its tiles.
        t.insert(QStringLiteral("justJoined"), !matched_.empty() && matched_.back() == w->id);
        t.insert(QStringLiteral("mismatched"), mismatch == w->id);
        // The side is compared too, otherwise the partner in the other column would light up and
        // give the answer away.
        t.insert(QStringLiteral("candidate"), candidate_ && candidate_->first == w->id && candidate_->second == side);
        t.insert(QStringLiteral("corner"), corner);
        out << t;
    }
    return out;
}

// A later call for the same tile replaces its rectangle. cardReplaced drops them all, so the view
// has to report its tiles again for a new card before drops can hit them.
void MatchPairsFlashcardModel::setTileRect(const QString& side, qint64 wordId, qreal x, qreal y, qreal width, qreal height) {
    rects_.insert(rectKey(sideFrom(side), wordId), QRectF(x, y, width, height));
}

// Searches one column only, so a drop on a tile of the dragged tile's own column counts as empty
// space. Tiles without a reported or with an empty rectangle are skipped.
std::optional<std::int64_t> MatchPairsFlashcardModel::wordIdAt(QPointF p, MatchTileContent side) const {
    for (std::int64_t id : order(side)) {
        const auto it = rects_.constFind(rectKey(side, id));
        if (it == rects_.constEnd() || it->isEmpty()) continue;
        // Left and top edges inside, right and bottom edges outside.
        if (p.x() >= it->left() && p.x() < it->left() + it->width() && p.y() >= it->top() && p.y() < it->top() + it->height())
            return id;
    }
    return std::nullopt;
}

// A tile that cannot be spoken stays silent; the tap or drag goes on.
void MatchPairsFlashcardModel::speak(std::int64_t id, MatchTileContent side) const {
    const WordRef w = term(id);
    if (!w) return;
    guarded(lessonExercisesLog(), QStringLiteral("Speaking the tile"), [&] {
        const UserPreference& prefs = userPreferencesPod().state();
        if (!prefs.enableSounds) return;
        // Translations need a second switch besides the general one; terms need only the general
        // one.
        if (side == MatchTileContent::translation && !prefs.flashcardLearningPreferences.playTranslation) return;
        lessonCardVoicePod().speak(*w, side == MatchTileContent::origin ? TtsTarget::origin : TtsTarget::translation);
    });
}

void MatchPairsFlashcardModel::tileTapped(const QString& sideText, qint64 id) {
    if (finishing_ || !term(id)) return;
    const MatchTileContent side = sideFrom(sideText);
    speak(id, side);
    // Checked after speak, so a joined tile can still be tapped to hear it but changes nothing
    // else.
    if (isMatched(id)) return;
    // A second tap in the same column moves the choice to the new tile and charges nothing.
    if (candidate_ && candidate_->second == side) {
        candidate_ = {id, side};
        emit changed();
        return;
    }
    // The first tap of a new attempt also removes the marks left by the last wrong pairing.
    if (!candidate_) {
        mismatchedOrigin_.reset();
        mismatchedTranslation_.reset();
        candidate_ = {id, side};
        emit changed();
        return;
    }
    const std::int64_t first = candidate_->first;
    // The two taps are known to be in different columns here, so equal ids mean a pair.
    if (first == id) {
        join(id);
        playLessonEffects({&LessonEffects::playPairMatchedSound});
    } else {
        // The taps may come in either order, so the ids are sorted by column: translation 4 tapped
        // first, then term 9, gives originId 9 and translationId 4.
        const std::int64_t originId = side == MatchTileContent::origin ? id : first;
        const std::int64_t translationId = side == MatchTileContent::origin ? first : id;
        mismatchedOrigin_ = originId;
        mismatchedTranslation_ = translationId;
        charge({originId, translationId});
        playLessonEffects({&LessonEffects::playNegativeSound, &LessonEffects::errorHaptic});
    }
    // Cleared after a hit and a miss alike, so the next tap starts a fresh attempt.
    candidate_.reset();
    emit changed();
    maybeFinish();
}

void MatchPairsFlashcardModel::dragStarted(const QString& sideText, qint64 id) {
    if (finishing_ || !term(id) || isMatched(id)) return;
    const MatchTileContent side = sideFrom(sideText);
    dragged_ = {id, side};
    mismatchedOrigin_.reset();
    mismatchedTranslation_.reset();
    speak(id, side);
    emit changed();
}

void MatchPairsFlashcardModel::dragReleased(qreal x, qreal y) {
    // A release without a live drag, or during the finish, still clears the drag and notifies, so
    // the view does not keep showing a dragged tile.
    if (finishing_ || !dragged_) {
        dragged_.reset();
        emit changed();
        return;
    }
    const auto [id, side] = *dragged_;
    const MatchTileContent target = other(side);
    const std::optional<std::int64_t> under = wordIdAt(QPointF(x, y), target);
    // An empty result never equals id. Dragging 7 onto its partner joins it, onto 9 charges 7 and
    // 9, and onto empty space charges 7 alone.
    if (under == id) {
        join(id);
        // The dragged side was spoken when the drag began, so only the partner is spoken now.
        speak(id, target);
        playLessonEffects({&LessonEffects::playPairMatchedSound});
    } else {
        playLessonEffects({&LessonEffects::playNegativeSound});
        if (under) playLessonEffects({&LessonEffects::errorHaptic});
        charge({id, under});
        // The references choose the fields by the dragged side. After a drop on empty space theirs
        // becomes empty, so only the dragged tile is marked.
        auto& own = side == MatchTileContent::origin ? mismatchedOrigin_ : mismatchedTranslation_;
        auto& theirs = side == MatchTileContent::origin ? mismatchedTranslation_ : mismatchedOrigin_;
        own = id;
        theirs = under;
    }
    dragged_.reset();
    emit changed();
    maybeFinish();
}

// Each id is kept once, in joining order: maybeFinish compares the count with the column's length,
// and tiles takes the last entry as the newest pair.
void MatchPairsFlashcardModel::join(std::int64_t id) {
    if (!isMatched(id)) matched_.push_back(id);
}

// Empty ids are skipped and a first mistake starts from zero: charging {7, 9} and then {7, empty}
// leaves 7 with 2 and 9 with 1.
void MatchPairsFlashcardModel::charge(std::initializer_list<std::optional<std::int64_t>> ids) {
    for (const auto& id : ids)
        if (id) ++mistakes_[*id];
}

void MatchPairsFlashcardModel::maybeFinish() {
    // The empty check matters because zero matches would otherwise equal zero terms and finish a
    // card without words.
    if (finishing_ || originOrder_.empty() || matched_.size() < originOrder_.size()) return;
    // Set before the timer starts, so input is locked during the exit delay and the finish is
    // scheduled once.
    finishing_ = true;
    emit changed();
    finish_->start(exerciseTimingsPod().exitMs, [this] {
        // Terms joined without a mistake have no entry in the map.
        lessonEnginePod().completeMatchPairsCard(mistakes_);
        emit completed();
    });
}

}  // namespace tavirol
