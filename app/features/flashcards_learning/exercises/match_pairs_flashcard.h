#pragma once
// The match-pairs exercise: the card's five terms as translations (left) and as terms
// (right), each column in its own order. A pair is joined by two taps, one per column, or by
// dragging a tile and releasing the finger over its partner; the release point alone decides
// the join, the sound and the mistakes. A wrong pairing charges both terms, a drop on empty
// space the dragged one (no haptic). The card reports 300 ms after the last pair.
#include "features/flashcards_learning/exercises/exercise_card_model.h"

#include <QHash>
#include <QRectF>
#include <QVariantList>
#include <map>
#include <memory>

namespace tavirol {

class DebounceTimer;

enum class MatchTileContent { origin, translation };

class MatchPairsFlashcardModel : public tavirol::ExerciseCardModel {
    Q_OBJECT
    QML_ELEMENT
    // Each tile: {"id", "text", "matched", "justJoined", "mismatched", "candidate", "corner"}; a
    // column's tiles keep their places until the card changes.
    Q_PROPERTY(QVariantList translationTiles READ translationTiles NOTIFY changed)
    Q_PROPERTY(QVariantList originTiles READ originTiles NOTIFY changed)
    // "origin", "translation" or "" while nothing is dragged.
    Q_PROPERTY(QString draggingSide READ draggingSide NOTIFY changed)
    Q_PROPERTY(bool finishing READ isFinishing NOTIFY changed)
public:
    explicit MatchPairsFlashcardModel(QObject* parent = nullptr);
    ~MatchPairsFlashcardModel() override;

    QVariantList translationTiles() const { return tiles(MatchTileContent::translation); }
    QVariantList originTiles() const { return tiles(MatchTileContent::origin); }
    QString draggingSide() const;
    bool isFinishing() const { return finishing_; }
    const std::map<std::int64_t, int>& mistakes() const { return mistakes_; }
    const std::vector<std::int64_t>& matchedIds() const { return matched_; }
    std::vector<std::int64_t> order(MatchTileContent side) const;

    // Where the view laid out a tile, in the card's coordinates.
    Q_INVOKABLE void setTileRect(const QString& side, qint64 wordId, qreal x, qreal y, qreal width, qreal height);
    Q_INVOKABLE void tileTapped(const QString& side, qint64 wordId);
    Q_INVOKABLE void dragStarted(const QString& side, qint64 wordId);
    // The finger left the screen at (x, y), in the card's coordinates.
    Q_INVOKABLE void dragReleased(qreal x, qreal y);
    // Tests choose the columns' orders.
    void setShuffle(std::function<std::size_t(std::size_t)> below) { below_ = std::move(below); }

signals:
    void changed();
    void completed();

protected:
    void cardReplaced() override;

private:
    QVariantList tiles(MatchTileContent side) const;
    std::optional<std::int64_t> wordIdAt(QPointF point, MatchTileContent side) const;
    void join(std::int64_t id);
    void charge(std::initializer_list<std::optional<std::int64_t>> ids);
    void maybeFinish();
    void speak(std::int64_t id, MatchTileContent side) const;
    bool isMatched(std::int64_t id) const;
    WordRef term(std::int64_t id) const;

    std::vector<WordRef> translationOrder_, originOrder_;
    std::optional<std::pair<std::int64_t, MatchTileContent>> candidate_, dragged_;
    std::optional<std::int64_t> mismatchedOrigin_, mismatchedTranslation_;
    std::vector<std::int64_t> matched_;
    std::map<std::int64_t, int> mistakes_;
    QHash<QString, QRectF> rects_;
    bool finishing_ = false;
    std::function<std::size_t(std::size_t)> below_;
    std::unique_ptr<DebounceTimer> finish_;
};

}  // namespace tavirol
