/*
 * Works out how many word tiles fit on a card and which letters and day names stand on it. The fit
 * functions derive a row count from the height, then split the total into words shown and words
 * left over. The ShareCardLayout methods are thin wrappers for QML: they turn its numbers into
 * non-negative counts, call the plain functions and pack the result into a map or list.
 */
#include "features/share_card/share_card_layout.h"

#include "services/i18n/localized_dates.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tavirol {

namespace {

// n rows need n tiles but only n - 1 gaps, hence the one gap added to the height. With tiles of 62
// and gaps of 10, a height of 134 gives 144 / 72 = 2 rows, and 133 gives 1. NaN and infinity are
// turned away first because they cannot be converted to an integer.
std::int64_t rowsIn(double height, double tile, double gap) {
    if (!std::isfinite(height)) return 0;
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((height + gap) / (tile + gap))), 0, 3);
}

QVariantMap fitToVariant(const ShareCardFit& fit) {
    return {{QStringLiteral("rows"), qint64(fit.rows)},
            {QStringLiteral("shown"), qint64(fit.shown)},
            {QStringLiteral("leftOver"), qint64(fit.leftOver)}};
}

// NaN, infinity and negative numbers from QML count as 0, and fractions are cut off: 4.9 becomes
// 4.
std::int64_t countOf(double value) {
    return std::isfinite(value) && value > 0 ? static_cast<std::int64_t>(value) : 0;
}

}  // namespace

ShareCardFit shareCardGridFit(std::int64_t total, std::int64_t listed, double height) {
    total = std::max<std::int64_t>(total, 0);
    listed = std::max<std::int64_t>(listed, 0);
    ShareCardFit fit;
    fit.rows = rowsIn(height, 62, 10);
    // Without a single row everything stays 0, leftOver too, since there is no place for the
    // left-over tile either.
    if (fit.rows < 1 || total == 0) return fit;
    const std::int64_t capacity = 2 * fit.rows;
    if (listed >= total && total <= capacity) {
        fit.shown = total;
        return fit;
    }
    // One place is kept for the left-over tile. Total 9, listed 6 and 3 rows give 5 shown and 4
    // left over. A short list also ends here: total 4 with 3 listed shows 3 and leaves 1.
    fit.shown = std::min(capacity - 1, listed);
    fit.leftOver = total - fit.shown;
    return fit;
}

ShareCardFit deckShareCardFit(std::int64_t total, std::int64_t listed, double height) {
    total = std::max<std::int64_t>(total, 0);
    listed = std::max<std::int64_t>(listed, 0);
    ShareCardFit fit;
    fit.rows = rowsIn(height, 56, 8);
    if (listed >= total && 2 * fit.rows >= total) {
        fit.shown = total;
        return fit;
    }
    // Example with 6 words, all listed: height 184 fits 3 rows and shows all, while 183 fits only
    // 2, so the count is repeated with 145, giving 2 rows, 4 shown and 2 left over. With no rows
    // at all, leftOver is the whole total, unlike in the grid.
    fit.rows = rowsIn(height - 38, 56, 8);
    fit.shown = std::min({2 * fit.rows, total, listed});
    fit.leftOver = total - fit.shown;
    return fit;
}

QString deckOwnerInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    qsizetype at = 0;
    while (at < trimmed.size() && trimmed.at(at) == QLatin1Char('@')) ++at;
    if (at >= trimmed.size()) return {};
    // A character outside the 16-bit range takes two QChars; cutting it after the first would
    // leave half a character.
    const qsizetype length = trimmed.at(at).isHighSurrogate() && at + 1 < trimmed.size() ? 2 : 1;
    return trimmed.mid(at, length).toUpper();
}

QStringList shareCardDayNames(const QList<QDate>& days, const QString& localeTag) {
    QStringList names;
    names.reserve(days.size());
    for (const QDate& day : days) names.append(LocalizedDates::formatPattern(day, QStringLiteral("EEEEE"), localeTag));
    return names;
}

QStringList shareCardDayNames(QDate today, const QString& localeTag) {
    QList<QDate> days;
    for (int back = 6; back >= 0; --back) days.append(today.addDays(-back));
    return shareCardDayNames(days, localeTag);
}

QVariantMap ShareCardLayout::gridFit(double total, double listed, double height) const {
    return fitToVariant(shareCardGridFit(countOf(total), countOf(listed), height));
}

QVariantMap ShareCardLayout::deckFit(double total, double listed, double height) const {
    return fitToVariant(deckShareCardFit(countOf(total), countOf(listed), height));
}

QString ShareCardLayout::ownerInitial(const QString& name) const { return deckOwnerInitial(name); }

QStringList ShareCardLayout::lastSevenDayNames(double nowMs) const {
    // A time that is not finite cannot be converted to milliseconds, so the current date stands
    // in.
    const QDate today = std::isfinite(nowMs) ? QDateTime::fromMSecsSinceEpoch(qint64(nowMs)).date() : QDate::currentDate();
    return shareCardDayNames(today, LocalizedDates::interfaceLocale());
}

QStringList ShareCardLayout::dayNames(const QStringList& isoDates) const {
    QList<QDate> days;
    for (const QString& text : isoDates) days.append(QDate::fromString(text, Qt::ISODate));
    return shareCardDayNames(days, LocalizedDates::interfaceLocale());
}

}  // namespace tavirol
