#pragma once
// The lesson stack: the shared drag state of the top card, the drag maths (threshold 0.2 of
// the width, the tint and the edge colour), the bounce-out curve of the practice card, and
// the list of the visible cards with stable keys so that a card's view keeps its state while
// it moves up the stack.
#include "features/flashcards_learning_card/term_flashcard.h"
#include "shared/managers/repetition_word_card.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

class LessonEngine;

enum class FlashcardsStackDragDirection { left, right, none };

struct DragState {
    QColor tint;
    std::optional<QColor> edge;
    FlashcardsStackDragDirection direction = FlashcardsStackDragDirection::none;
    bool operator==(const DragState&) const = default;
};

namespace FlashcardsStackMath {
constexpr double kThresholdShare = 0.2;
constexpr int kVisibleCards = 3;
double threshold(double screenWidth);
FlashcardsStackDragDirection calculateDragDirection(double deviation, double screenWidth);
DragState calculateDragState(double deviation, double screenWidth);
// Scale 1 - 0.15 depth and downward shift 55 depth.
double scaleAt(int depth);
double shiftAt(int depth);
// The practice card's bounce: the standard four pieces with 9.075 (the pieces do not join);
// exactly 0 at t = 0 and 1 at t = 1.
double customBounceOut(double t);
}  // namespace FlashcardsStackMath

// The drag distance, the dragging flag and the shown side of the top card.
class FlashcardsStackState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the lesson screen")
    Q_PROPERTY(double dragDeviation READ dragDeviation NOTIFY changed)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY changed)
    Q_PROPERTY(bool frontSide READ frontSide NOTIFY changed)
    Q_PROPERTY(double screenWidth MEMBER screenWidth_ NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY dragStateChanged)
    Q_PROPERTY(QColor edgeColor READ edgeColor NOTIFY dragStateChanged)
    Q_PROPERTY(bool hasEdge READ hasEdge NOTIFY dragStateChanged)
    // "left", "right" or "none".
    Q_PROPERTY(QString direction READ direction NOTIFY dragStateChanged)
public:
    using QObject::QObject;
    double dragDeviation() const { return deviation_; }
    bool isDragging() const { return dragging_; }
    bool frontSide() const { return front_; }
    DragState dragState() const { return FlashcardsStackMath::calculateDragState(deviation_, screenWidth_); }
    QColor tint() const { return dragState().tint; }
    QColor edgeColor() const { return dragState().edge.value_or(dragState().tint); }
    bool hasEdge() const { return dragState().edge.has_value(); }
    QString direction() const;

    // The swipe handler: drag start, each movement (global x), drag end.
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void dragMoved(double globalX);
    // Ends the drag; the direction it was answered with ("left", "right", "none").
    Q_INVOKABLE QString dragEnded();
    Q_INVOKABLE void setSide(bool front);

signals:
    void changed();
    void dragStateChanged();

private:
    void setDeviation(double d);
    double deviation_ = 0;
    bool dragging_ = false;
    bool front_ = true;
    double screenWidth_ = 390;
    std::optional<double> startX_;
};

// The visible cards (the last three, top card last), each with its key, kind and depth. Term
// cards are keyed by their term; exercise cards by the card and the engine's stack revision,
// so a restored stack restarts them. Only the top card carries content.
class FlashcardsStackModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the lesson screen's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        KindRole,       // "term", "oneOfFour", "matchPairs", "typing"
        CardTypeRole,   // the stored card type name
        TermTypeRole,   // "termFirst", "translationFirst", "soundOnly", "empty"
        DepthRole,
        IsTopRole,
        TermIdRole,
        TextRole,
        TranslationRole,
        ExampleRole,
        PrefixRole,
        TranscriptionRole,
        CategoryRole,
        PictureRole,
        OtherTranslationsRole,
        HasInformationRole,
        DetailsRole,    // termFaceDetails of the top card's term, empty for the others
    };

    struct Entry {
        QString key;
        CardRef card;
    };

    explicit FlashcardsStackModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Follows the engine's stack: removes the cards that left, inserts the ones that came,
    // keeps the rows of the others (their depth changes).
    void update(const std::vector<CardRef>& cards, std::int64_t revision);

    static QString keyOf(const RepetitionWordCard& card, std::int64_t revision);
    static QString kindOf(RepetitionWordCardType type);
    // What the faces of a term card show of a term: "text", "translation", "example", "prefix",
    // "transcription", "category", "picture" and "otherTranslations".
    static QVariantMap termFaceFields(const WordIsar& term);
    // The details a face may add: the memory bar's values ("lastReview", "nextReview",
    // "memoryStability", "isNew", "learned"), the answers ("history", "countedAnswers"), the
    // sounds-like query ("soundsLikeLanguage", "soundsLikeReader", "soundsLikeText",
    // "soundsLikeTranscription"), and from the information ("hasInformation") the trimmed
    // "definition", "collocations" (the first three joined with " · "), "synonyms" and
    // "antonyms" (the first three each) and "exampleSource" (for the example translation);
    // "textScriptBased" and "translationScriptBased" tell whether either language has a
    // script of its own.
    static QVariantMap termFaceDetails(const WordIsar& term);

signals:
    void countChanged();

private:
    std::vector<Entry> entries_;
};

// What the card stack view reads and answers: the visible cards, the top card's drag state,
// whether answers are held, and the two swipes. The lesson and the placement test each hand
// theirs to the same view.
class FlashcardsStackSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a lesson or a placement test hands its stack to the view")
    Q_PROPERTY(QObject* stack READ stackObject CONSTANT)
    Q_PROPERTY(QObject* stackState READ stackStateObject CONSTANT)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    // The ids of the terms whose sounds-like respellings are asked for ahead (none by default).
    Q_PROPERTY(QVariantList prefetchTermIds READ prefetchTermIds NOTIFY prefetchTermIdsChanged)
public:
    using QObject::QObject;
    virtual QObject* stackObject() = 0;
    virtual QObject* stackStateObject() = 0;
    virtual bool blocked() const = 0;
    virtual QVariantList prefetchTermIds() const { return {}; }
    // Don't know (left) and know (right).
    Q_INVOKABLE virtual void swipeLeft() = 0;
    Q_INVOKABLE virtual void swipeRight() = 0;

signals:
    void blockedChanged();
    void prefetchTermIdsChanged();
};

}  // namespace tavirol
