/*
 * Turns the top card's movement into an answer and the lesson's card list into rows that a view
 * can animate. A drag runs from its start through movement reports to its end; each distance is
 * weighed against the screen width to give a tint, an edge colour and a direction, and the
 * direction held at release is the answer. The list side compares the keys of the last few cards
 * with the rows it holds and reports removals and insertions, or a reset when the order differs.
 * Depth is derived from a row's distance to the last row, and term content is built from the
 * record whenever a role is read.
 */
#include "features/flashcards_learning/flashcards_stack.h"

#include "features/flashcards_learning_card/lesson_example_translation.h"
#include "features/sounds_like/sounds_like_service.h"
#include "shared/models/language_rules.h"
#include "shared/models/term_answer_stats.h"
#include "shared/models/word_isar.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace FlashcardsStackMath {

// Scales with the width: at 390 the card has to travel 78 to either side before a release answers.
double threshold(double screenWidth) { return kThresholdShare * screenWidth; }

FlashcardsStackDragDirection calculateDragDirection(double deviation, double screenWidth) {
    const double t = threshold(screenWidth);
    // The threshold itself already counts: at width 390 a deviation of 78 is right, -78 is left
    // and 77 is none. The check on t comes first, so a width of zero gives none instead of a
    // division by zero.
    if (t <= 0 || std::abs(deviation) / t < 1) return FlashcardsStackDragDirection::none;
    return deviation > 0 ? FlashcardsStackDragDirection::right : FlashcardsStackDragDirection::left;
}

DragState calculateDragState(double deviation, double screenWidth) {
    // Zero belongs to neither side, so the resting card gets a fully transparent tint and no edge
    // rather than falling into the left branch below.
    if (deviation == 0) return {QColor::fromRgba(0x00FFFFFF), std::nullopt, FlashcardsStackDragDirection::none};
    const double t = threshold(screenWidth);
    // Without a usable width the ratio is 0, which leaves the tint transparent and the direction
    // none, in agreement with calculateDragDirection.
    const double r = t > 0 ? std::abs(deviation) / t : 0;
    QColor tint = deviation > 0 ? QColor::fromRgba(0xFFC1F8BD) : QColor::fromRgba(0xFFFFDAD2);
    // Opacity follows the ratio up to a cap of 0.7. At width 390 a drag of 39 gives 0.5, while 60
    // (ratio 0.77) and everything beyond it stay at 0.7.
    tint.setAlphaF(static_cast<float>(std::clamp(r, 0.0, 0.7)));
    // The edge colour and the direction appear together at ratio 1, so a visible edge means that
    // letting go now answers the card.
    if (r < 1) return {tint, std::nullopt, FlashcardsStackDragDirection::none};
    return deviation > 0
               ? DragState{tint, QColor::fromRgba(0xFF66DE5D), FlashcardsStackDragDirection::right}
               : DragState{tint, QColor::fromRgba(0xFFFE7254), FlashcardsStackDragDirection::left};
}

// Depth 0 is the top card. With three visible cards the scales are 1, 0.85 and 0.7, and the
// matching shifts 0, 55 and 110.
double scaleAt(int depth) { return 1.0 - 0.15 * depth; }
double shiftAt(int depth) { return 55.0 * depth; }

// Each piece is a parabola around its own centre, and the result may pass 1. Just before t = 4/11
// the first piece reaches about 1.2, then the second starts at 1.05; the third begins and ends at
// 1.0125. Callers must tolerate these overshoots and steps.
double customBounceOut(double t) {
    constexpr double k = 9.075;
    if (t <= 0) return 0;
    // Needed for an exact end: the last piece would give 1.003125 at t = 1.
    if (t >= 1) return 1;
    if (t < 4.0 / 11) return k * t * t;
    if (t < 8.0 / 11) {
        const double u = t - 6.0 / 11;
        return k * u * u + 0.75;
    }
    if (t < 10.0 / 11) {
        const double u = t - 9.0 / 11;
        return k * u * u + 0.9375;
    }
    const double u = t - 10.5 / 11;
    return k * u * u + 0.984375;
}

}  // namespace FlashcardsStackMath

// ---- the drag state ----

QString FlashcardsStackState::direction() const {
    switch (dragState().direction) {
        case FlashcardsStackDragDirection::left: return QStringLiteral("left");
        case FlashcardsStackDragDirection::right: return QStringLiteral("right");
        case FlashcardsStackDragDirection::none: break;
    }
    return QStringLiteral("none");
}

void FlashcardsStackState::setDeviation(double d) {
    if (d == deviation_) return;
    // Taken before the assignment because the drag state is computed from deviation_ on each call,
    // not stored.
    const DragState before = dragState();
    deviation_ = d;
    emit changed();
    // Compared by value, so movement that changes nothing visible stays quiet. At width 390, going
    // from 60 to 70 keeps the tint at 0.7 with no edge, and just changed() is emitted.
    if (dragState() != before) emit dragStateChanged();
}

void FlashcardsStackState::dragStarted() {
    dragging_ = true;
    emit changed();
}

void FlashcardsStackState::dragMoved(double globalX) {
    // The distance counts from the first movement report of the drag.
    if (!startX_) {
        startX_ = globalX;
        return;
    }
    // Reports at 100, 110 and 190 give deviations of 10 and 90; at width 390 the last one is past
    // 78 and reads as right.
    setDeviation(globalX - *startX_);
}

QString FlashcardsStackState::dragEnded() {
    dragging_ = false;
    emit changed();
    // Must be read before the deviation is set to 0, since the direction is derived from it and
    // would otherwise come out as "none".
    const QString answered = direction();
    // Clears the origin so that the next drag measures from its own first report instead of from
    // this one's.
    startX_.reset();
    setDeviation(0);
    return answered;
}

void FlashcardsStackState::setSide(bool front) {
    if (front == front_) return;
    front_ = front;
    emit changed();
}

// ---- the visible cards ----

FlashcardsStackModel::FlashcardsStackModel(QObject* parent) : QAbstractListModel(parent) {}

int FlashcardsStackModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is one of the rows, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QString FlashcardsStackModel::kindOf(RepetitionWordCardType type) {
    switch (type) {
        case RepetitionWordCardType::oneOfFourTerm:
        case RepetitionWordCardType::oneOfFourTranslation: return QStringLiteral("oneOfFour");
        case RepetitionWordCardType::matchPairs: return QStringLiteral("matchPairs");
        case RepetitionWordCardType::typingMode: return QStringLiteral("typing");
        default: return QStringLiteral("term");
    }
}

// The key decides whether a row survives an update, and with it the state of the card's view.
// Exercise keys hold the card's address and the revision, so a new revision yields a new key even
// for the same card object. Term keys leave the revision out and therefore stay the same across
// revisions.
QString FlashcardsStackModel::keyOf(const RepetitionWordCard& card, std::int64_t revision) {
    const QString identity = QString::number(reinterpret_cast<quintptr>(&card), 16);
    switch (card.type()) {
        case RepetitionWordCardType::oneOfFourTerm:
        case RepetitionWordCardType::oneOfFourTranslation:
            return QStringLiteral("learning_card_one_of_four_%1_%2").arg(identity).arg(revision);
        case RepetitionWordCardType::matchPairs:
            return QStringLiteral("learning_card_match_pairs_%1_%2").arg(identity).arg(revision);
        case RepetitionWordCardType::typingMode:
            return QStringLiteral("learning_card_typing_mode_%1_%2").arg(identity).arg(revision);
        default: {
            // A stored term by its id; an unsaved one (a placement test's) by the term itself.
            const WordRef w = card.word();
            // A card without a term falls back to its own address.
            if (!w) return QStringLiteral("term_flashcard_") + identity;
            if (w->id == kUnsavedRecordId)
                return QStringLiteral("term_flashcard_unsaved_") + QString::number(reinterpret_cast<quintptr>(w.get()), 16);
            return QStringLiteral("term_flashcard_") + QString::number(w->id);
        }
    }
}

// Works in three steps: drop rows whose key is gone, check that the remaining ones keep their
// relative order, then fill the gaps. Card references must not be null, as each visible one is
// dereferenced for its key.
void FlashcardsStackModel::update(const std::vector<CardRef>& cards, std::int64_t revision) {
    const std::size_t n = std::min<std::size_t>(cards.size(), FlashcardsStackMath::kVisibleCards);
    std::vector<Entry> next;
    QSet<QString> seen;
    // Takes the tail of the list, where the top card is last: with five cards these are indexes 2,
    // 3 and 4.
    for (std::size_t i = cards.size() - n; i < cards.size(); ++i) {
        QString key = keyOf(*cards[i], revision);
        // Two copies of one term in view get keys of their own.
        for (int copy = 2; seen.contains(key); ++copy) key = keyOf(*cards[i], revision) + QStringLiteral("#%1").arg(copy);
        seen.insert(key);
        next.push_back({key, cards[i]});
    }
    const int before = count();
    // Rows whose key left.
    for (int row = count() - 1; row >= 0; --row) {
        if (seen.contains(entries_[row].key)) continue;
        beginRemoveRows({}, row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
    // The kept rows must be in the new order; otherwise start over.
    std::vector<QString> keptOrder;
    for (const Entry& e : next) {
        if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.key == e.key; }))
            keptOrder.push_back(e.key);
    }
    // Insertions alone cannot express a move, so a changed order among the kept rows leads to the
    // reset.
    bool inOrder = keptOrder.size() == entries_.size();
    for (std::size_t i = 0; inOrder && i < keptOrder.size(); ++i) inOrder = keptOrder[i] == entries_[i].key;
    if (!inOrder) {
        beginResetModel();
        entries_ = next;
        endResetModel();
    } else {
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (i < entries_.size() && entries_[i].key == next[i].key) {
                // A kept key may now belong to another card object for the same term, so the
                // reference is refreshed while the row stays.
                entries_[i].card = next[i].card;
                continue;
            }
            // With rows B, C and the new list A, B, C, A is inserted at 0, after which B and C
            // match at 1 and 2. The begin and end calls must enclose the change to entries_.
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), next[i]);
            endInsertRows();
        }
        // Depth and top status depend on the row count, so kept rows can change too: once the last
        // card leaves, the row before it becomes the top and starts to carry content.
        if (!entries_.empty()) emit dataChanged(index(0), index(count() - 1));
    }
    if (count() != before) emit countChanged();
}

// A term without information gets empty strings rather than absent keys. The keys double as role
// names, because data() looks its value up here by the name from roleNames(); the two sets must be
// kept equal.
QVariantMap FlashcardsStackModel::termFaceFields(const WordIsar& w) {
    const TermInformation* info = w.information ? &*w.information : nullptr;
    QString others;
    if (info) {
        QStringList all;
        for (const QString& t : info->allTranslations()) all << t;
        others = TermFlashcardRules::otherTranslations(all, WordIsarX::displayTranslation(w)).join(QStringLiteral(", "));
    }
    return {{QStringLiteral("text"), WordIsarX::displayText(w)},
            {QStringLiteral("translation"), WordIsarX::displayTranslation(w)},
            {QStringLiteral("example"), WordIsarX::displayExample(w)},
            {QStringLiteral("prefix"), info ? info->prefix.value_or(QString()) : QString()},
            {QStringLiteral("transcription"), info ? info->displayTranscription().value_or(QString()) : QString()},
            {QStringLiteral("category"), info ? info->displayLexicalCategory().value_or(QString()) : QString()},
            {QStringLiteral("picture"), info ? info->preferredLargeImageUrl().value_or(QString()) : QString()},
            {QStringLiteral("otherTranslations"), others}};
}

namespace {
// Every item trimmed, blanks dropped, the first three kept.
template <class List>
QStringList firstFew(const List& items) {
    QStringList out;
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty()) continue;
        out << trimmed;
        // Checked after appending, so blanks do not use up a place: "", " a ", "b", "c", "d" gives
        // a, b, c.
        if (out.size() == 3) break;
    }
    return out;
}
}  // namespace

QVariantMap FlashcardsStackModel::termFaceDetails(const WordIsar& w) {
    QVariantMap out{{QStringLiteral("lastReview"), w.lastRepetitionDate.toLocal()},
                    {QStringLiteral("nextReview"), w.nextRepetitionDate.toLocal()},
                    {QStringLiteral("memoryStability"), w.memoryStability.value_or(-1)},
                    {QStringLiteral("isNew"), w.repetitions.isEmpty()},
                    {QStringLiteral("learned"), WordIsarX::isLearned(w)},
                    {QStringLiteral("history"), w.repetitions},
                    {QStringLiteral("countedAnswers"), TermAnswerStats::of(w).total() > 0},
                    {QStringLiteral("hasInformation"), w.information.has_value()}};
    const LanguagePair pair = WordIsarX::languagePair(w);
    out.insert(QStringLiteral("textScriptBased"),
               LanguageScriptConfig::isScriptBasedLanguageCode(pair.originLanguage.languageCode));
    out.insert(QStringLiteral("translationScriptBased"),
               LanguageScriptConfig::isScriptBasedLanguageCode(pair.translationLanguage.languageCode));
    // The four sounds-like entries are present in any case, as empty strings when no query can be
    // formed.
    const std::optional<SoundsLikeQuery> query =
        w.information ? soundsLikeQuery(w.information->language, w.information->translationLanguage,
                                        w.information->text, w.information->displayTranscription().value_or(QString()))
                      : std::nullopt;
    out.insert(QStringLiteral("soundsLikeLanguage"), query ? query->languageCode : QString());
    out.insert(QStringLiteral("soundsLikeReader"), query ? query->readerLanguageCode : QString());
    out.insert(QStringLiteral("soundsLikeText"), query ? query->text : QString());
    out.insert(QStringLiteral("soundsLikeTranscription"), query ? query->transcription : QString());
    // From here on the entries need the information record; without it the keys are left out, and
    // "hasInformation" tells readers which case they have.
    if (!w.information) return out;
    const TermInformation& info = *w.information;
    out.insert(QStringLiteral("definition"), info.definition.trimmed());
    out.insert(QStringLiteral("collocations"), firstFew(info.collocations).join(QStringLiteral(" · ")));
    out.insert(QStringLiteral("synonyms"), firstFew(info.synonyms));
    out.insert(QStringLiteral("antonyms"), firstFew(info.antonyms));
    // Hands over the shared record itself, which LessonExampleTranslationModel takes back out of
    // the variant.
    out.insert(QStringLiteral("exampleSource"), lessonExampleSourceOf(w.information.shared()));
    return out;
}

QVariant FlashcardsStackModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || idx.row() >= count()) return {};
    const Entry& e = entries_[static_cast<std::size_t>(idx.row())];
    // With three rows, row 0 has depth 2 and row 2 has depth 0.
    const int depth = count() - 1 - idx.row();
    const bool top = depth == 0;
    const RepetitionWordCard& card = *e.card;
    // Only the top card shows its term.
    const WordRef w = top ? card.word() : nullptr;
    // Stays null for the lower cards as well, so HasInformationRole is false there even if their
    // term has information.
    const TermInformation* info = w && w->information ? &*w->information : nullptr;
    switch (role) {
        case KeyRole: return e.key;
        case KindRole: return kindOf(card.type());
        case CardTypeRole: return RepetitionWordCardTypes::toStored(card.type());
        case TermTypeRole: {
            switch (TermFlashcardRules::typeOf(card.type())) {
                case TermFlashcardType::termFirst: return QStringLiteral("termFirst");
                case TermFlashcardType::translationFirst: return QStringLiteral("translationFirst");
                case TermFlashcardType::soundOnly: return QStringLiteral("soundOnly");
                case TermFlashcardType::empty: break;
            }
            return QStringLiteral("empty");
        }
        case DepthRole: return depth;
        case IsTopRole: return top;
        case TermIdRole: return w ? QVariant::fromValue(static_cast<qlonglong>(w->id)) : QVariant(-1);
        case TextRole:
        case TranslationRole:
        case ExampleRole:
        case PrefixRole:
        case TranscriptionRole:
        case CategoryRole:
        case PictureRole:
        case OtherTranslationsRole:
            // Builds the whole field map for a single role, then picks one value from it; lower
            // cards answer with an empty string.
            return w ? termFaceFields(*w).value(QString::fromLatin1(roleNames().value(role))) : QVariant(QString());
        case HasInformationRole: return info != nullptr;
        case DetailsRole: return w ? termFaceDetails(*w) : QVariantMap();
    }
    return {};
}

QHash<int, QByteArray> FlashcardsStackModel::roleNames() const {
    return {{KeyRole, "cardKey"},
            {KindRole, "kind"},
            {CardTypeRole, "cardType"},
            {TermTypeRole, "termType"},
            {DepthRole, "depth"},
            {IsTopRole, "isTop"},
            {TermIdRole, "termId"},
            {TextRole, "text"},
            {TranslationRole, "translation"},
            {ExampleRole, "example"},
            {PrefixRole, "prefix"},
            {TranscriptionRole, "transcription"},
            {CategoryRole, "category"},
            {PictureRole, "picture"},
            {OtherTranslationsRole, "otherTranslations"},
            {HasInformationRole, "hasInformation"},
            {DetailsRole, "details"}};
}

}  // namespace tavirol
