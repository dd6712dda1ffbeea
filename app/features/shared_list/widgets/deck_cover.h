#pragma once
// The cover of a deck: up to four tiles, pictures when the deck has any, else words in the
// cover palette; its arrangement, the word size, which picture addresses may be loaded, and
// the chip of a deck card. DeckCoverKit hands them to QML.
#include "api/shared_lists/shared_lists_models.h"
#include "shared/models/word_isar.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <optional>
#include <vector>

namespace tavirol {

// The display texts of the terms, trimmed, blank ones skipped, the first four.
QStringList deckCoverWords(const std::vector<WordIsar>& terms);
// The public dictionary thumbnails (else full pictures) of the terms, trimmed, blank ones
// skipped, the first four. The user's own pictures never make a cover.
QStringList deckCoverUrls(const std::vector<WordIsar>& terms);

struct DeckCoverTile {
    enum class Kind { plain, picture, word };
    Kind kind = Kind::plain;
    QString text;  // the address of a picture, the word of a word tile
    QColor background;
    QColor ink;
    QRectF rect;
    bool operator==(const DeckCoverTile&) const = default;
};

namespace DeckCover {
inline constexpr double kGap = 2;
inline constexpr double kHeightOfWords = 56;
// The palette pair (background, text) of a position, repeating after the fourth.
std::pair<QColor, QColor> palette(qsizetype position);
// The tiles of a cover of the given size: pictures win over words; none gives one plain tile.
std::vector<DeckCoverTile> tiles(const QStringList& urls, const QStringList& words, QSizeF size);
// The places of n tiles (0 to 4) with 2 points between them.
std::vector<QRectF> layout(qsizetype count, QSizeF size);
// The word size of a tile of that height: height / 3.2 held between 7 and 16.
double wordFontSize(double tileHeight);
// Covers and avatars come from other users: only https, or plain http to this machine
// (the local backend), may be loaded. Files, resources and data addresses are refused.
bool isLoadable(const QUrl& address);
}  // namespace DeckCover

// The chip over a deck card's cover: the hidden chip wins, then the visibility's; none
// without either. The text is a translation key.
std::optional<QString> deckCardChipKey(bool hidden, std::optional<DeckVisibility> visibility);

class DeckCoverKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit DeckCoverKit(QObject* parent = nullptr) : QObject(parent) {}
    // [{kind: "plain"|"picture"|"word", text, background, ink, x, y, width, height, fontSize}]
    Q_INVOKABLE QVariantList tiles(const QStringList& urls, const QStringList& words, double width, double height) const;
    Q_INVOKABLE bool isLoadable(const QString& address) const;
    // visibility: "private", "link", "public" or "" for none. Gives the key or "".
    Q_INVOKABLE QString chipKey(bool hidden, const QString& visibility) const;
};

}  // namespace tavirol
