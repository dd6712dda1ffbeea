#pragma once
// How the share cards lay out what does not always fit: the word grid of the framed cards,
// the word tiles of the deck card, the letter in the deck owner's circle and the narrow day
// names under the streak and week cards. Pure functions; ShareCardLayout hands them to QML.
#include <QDate>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

namespace tavirol {

// Words shown and the number left over (the left-over tile or line shows when above 0).
struct ShareCardFit {
    std::int64_t rows = 0;
    std::int64_t shown = 0;
    std::int64_t leftOver = 0;
    bool operator==(const ShareCardFit&) const = default;
};

// The word grid of the framed cards: tiles 62 high with 10 between, two per row, at most
// three rows. When the list holds every word and they fit, all show; otherwise the last
// place goes to a tile for the words left over.
ShareCardFit shareCardGridFit(std::int64_t total, std::int64_t listed, double height);

// The deck card's word tiles: 56 high with 8 between, two per row, at most three rows.
// When not all words fit, the rows are counted again with the 30-high left-over line
// (and its 8 points) reserved.
ShareCardFit deckShareCardFit(std::int64_t total, std::int64_t listed, double height);

// The letter in the deck owner's circle: the first character after leading "@"s, upper-
// cased (a pair of surrogates stays whole); empty when nothing is left.
QString deckOwnerInitial(const QString& name);

// The narrow names ("EEEEE") of the seven days ending with `today`, oldest first.
QStringList shareCardDayNames(QDate today, const QString& localeTag);
// The narrow name of each date, in order.
QStringList shareCardDayNames(const QList<QDate>& days, const QString& localeTag);

class ShareCardLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ShareCardLayout(QObject* parent = nullptr) : QObject(parent) {}
    // {rows, shown, leftOver}
    Q_INVOKABLE QVariantMap gridFit(double total, double listed, double height) const;
    Q_INVOKABLE QVariantMap deckFit(double total, double listed, double height) const;
    Q_INVOKABLE QString ownerInitial(const QString& name) const;
    // The seven days ending on the day of `nowMs` (milliseconds since the epoch, local time),
    // in the interface locale.
    Q_INVOKABLE QStringList lastSevenDayNames(double nowMs) const;
    // The narrow names of dates given as "yyyy-MM-dd" texts.
    Q_INVOKABLE QStringList dayNames(const QStringList& isoDates) const;
};

}  // namespace tavirol
