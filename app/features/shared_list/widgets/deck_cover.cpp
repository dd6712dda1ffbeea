/*
 * Chooses what a deck's cover shows and works out where each tile goes. deckCoverWords and
 * deckCoverUrls reduce the terms to at most four texts each. DeckCover::tiles filters both lists
 * again, settles on pictures or words, and joins each entry to the rectangle and colour pair of
 * the same index. DeckCoverKit turns the result into maps that QML can read, and passes its
 * loading and chip questions to the same functions C++ callers use. Nothing is kept between calls
 * except the constant palette.
 */
#include "features/shared_list/widgets/deck_cover.h"

#include "shared/utils/others_picture.h"

#include <QHostAddress>
#include <algorithm>
#include <array>

namespace tavirol {

namespace {

// Blank texts take no place, so a later text can move up. Stopping at four keeps the result within
// what layout can place.
QStringList firstFourNonBlank(const QStringList& texts) {
    QStringList out;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) continue;
        out.append(trimmed);
        if (out.size() == 4) break;
    }
    return out;
}

}  // namespace

// The usable texts are counted again after each term, so blank ones don't end the search early and
// the terms after the fourth usable text are not read.
QStringList deckCoverWords(const std::vector<WordIsar>& terms) {
    QStringList texts;
    for (const WordIsar& term : terms) {
        texts.append(WordIsarX::displayText(term));
        if (firstFourNonBlank(texts).size() == 4) break;
    }
    return firstFourNonBlank(texts);
}

QStringList deckCoverUrls(const std::vector<WordIsar>& terms) {
    QStringList out;
    for (const WordIsar& term : terms) {
        if (out.size() == 4) break;
        if (!term.information) continue;
        // Terms without information were skipped above, so the pointer can be followed here. Equal
        // addresses are not merged: two terms with the same picture fill two tiles.
        const std::optional<QString> address = term.information->dictionaryThumbnailImageUrl();
        if (address && !address->trimmed().isEmpty()) out.append(address->trimmed());
    }
    return out;
}

std::pair<QColor, QColor> DeckCover::palette(qsizetype position) {
    static const std::array<std::pair<QColor, QColor>, 4> pairs{{
        {QColor(0xEE, 0xED, 0xFE), QColor(0x3C, 0x34, 0x89)},
        {QColor(0xE1, 0xF5, 0xEE), QColor(0x08, 0x50, 0x41)},
        {QColor(0xFA, 0xEC, 0xE7), QColor(0x71, 0x2B, 0x13)},
        {QColor(0xFB, 0xEA, 0xF0), QColor(0x72, 0x24, 0x3E)},
    }};
    // In C++ the remainder keeps the sign of a negative position, hence the second step: -1 gives
    // -1, then 3, the last pair, while 5 gives 1.
    return pairs[std::size_t(((position % 4) + 4) % 4)];
}

// Gives at least one rectangle, even for a count of 0, and otherwise one per tile, in the order
// the tiles are filled. At 100 by 56 the halves are 49 and 27, so the second column starts at 51
// and the second row at 29.
std::vector<QRectF> DeckCover::layout(qsizetype count, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    // A cover narrower than the gap would give a negative width; it is held at 0.
    const double halfW = std::max(0.0, (w - kGap) / 2);
    const double halfH = std::max(0.0, (h - kGap) / 2);
    switch (std::clamp<qsizetype>(count, 0, 4)) {
    case 0:
    case 1: return {QRectF(0, 0, w, h)};
    case 2: return {QRectF(0, 0, halfW, h), QRectF(halfW + kGap, 0, halfW, h)};
    // The first tile takes the full height on the left, and the other two are stacked on the
    // right.
    case 3: return {QRectF(0, 0, halfW, h), QRectF(halfW + kGap, 0, halfW, halfH), QRectF(halfW + kGap, halfH + kGap, halfW, halfH)};
    default:
        return {QRectF(0, 0, halfW, halfH), QRectF(halfW + kGap, 0, halfW, halfH), QRectF(0, halfH + kGap, halfW, halfH),
                QRectF(halfW + kGap, halfH + kGap, halfW, halfH)};
    }
}

// A height of 56 gives 17.5, held to 16; 27 gives about 8.4; 20 gives 6.25, raised to 7.
double DeckCover::wordFontSize(double tileHeight) { return std::clamp(tileHeight / 3.2, 7.0, 16.0); }

std::vector<DeckCoverTile> DeckCover::tiles(const QStringList& urls, const QStringList& words, QSizeF size) {
    const QStringList pictures = firstFourNonBlank(urls);
    const QStringList texts = firstFourNonBlank(words);
    // One non-blank address is enough to leave out all the words, and this is decided before any
    // address is checked for loading.
    const bool usePictures = !pictures.isEmpty();
    const QStringList& chosen = usePictures ? pictures : texts;
    const std::vector<QRectF> places = layout(chosen.size(), size);
    std::vector<DeckCoverTile> out;
    if (chosen.isEmpty()) {
        const auto [background, ink] = palette(0);
        // layout returns a rectangle for a count of 0 too, so front() is valid here.
        out.push_back({DeckCoverTile::Kind::plain, {}, background, ink, places.front()});
        return out;
    }
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const auto [background, ink] = palette(i);
        DeckCoverTile tile{usePictures ? DeckCoverTile::Kind::picture : DeckCoverTile::Kind::word, chosen[i], background, ink,
                           places[std::size_t(i)]};
        // A picture that may not be loaded is drawn as the plain tile of its place.
        if (usePictures && !isLoadable(QUrl(chosen[i]))) {
            tile.kind = DeckCoverTile::Kind::plain;
            // Clearing the text keeps the refused address from reaching the view. Rectangle and
            // colours stay, so the other tiles don't move.
            tile.text.clear();
        }
        out.push_back(tile);
    }
    return out;
}

bool DeckCover::isLoadable(const QUrl& address) { return isLoadableOthersPicture(address); }

std::optional<QString> deckCardChipKey(bool hidden, std::optional<DeckVisibility> visibility) {
    if (hidden) return QStringLiteral("shared_list.deck.hidden_chip");
    if (!visibility) return std::nullopt;
    switch (*visibility) {
    case DeckVisibility::private_: return QStringLiteral("shared_list.deck.vis_private");
    case DeckVisibility::link: return QStringLiteral("shared_list.deck.vis_link");
    case DeckVisibility::public_: return QStringLiteral("shared_list.deck.vis_public");
    }
    return std::nullopt;
}

QVariantList DeckCoverKit::tiles(const QStringList& urls, const QStringList& words, double width, double height) const {
    QVariantList out;
    for (const DeckCoverTile& tile : DeckCover::tiles(urls, words, QSizeF(width, height))) {
        const char* kind = tile.kind == DeckCoverTile::Kind::picture ? "picture"
                           : tile.kind == DeckCoverTile::Kind::word  ? "word"
                                                                     : "plain";
        // The font size follows the height of the tile, not of the cover, so words in stacked
        // tiles are smaller than a word with the full height.
        out.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)},
                               {QStringLiteral("text"), tile.text},
                               {QStringLiteral("background"), tile.background},
                               {QStringLiteral("ink"), tile.ink},
                               {QStringLiteral("x"), tile.rect.x()},
                               {QStringLiteral("y"), tile.rect.y()},
                               {QStringLiteral("width"), tile.rect.width()},
                               {QStringLiteral("height"), tile.rect.height()},
                               {QStringLiteral("fontSize"), DeckCover::wordFontSize(tile.rect.height())}});
    }
    return out;
}

bool DeckCoverKit::isLoadable(const QString& address) const { return DeckCover::isLoadable(QUrl(address)); }

QString DeckCoverKit::chipKey(bool hidden, const QString& visibility) const {
    // The match is case-sensitive. Any other text leaves this empty, and then only a hidden deck
    // gets a chip.
    std::optional<DeckVisibility> v;
    if (visibility == QLatin1String("private")) v = DeckVisibility::private_;
    else if (visibility == QLatin1String("link")) v = DeckVisibility::link;
    else if (visibility == QLatin1String("public")) v = DeckVisibility::public_;
    return deckCardChipKey(hidden, v).value_or(QString());
}

}  // namespace tavirol
