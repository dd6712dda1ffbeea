/*
 * Turns a term's answer counts, and a row of tab items, into values that QML can bind to. Setters
 * store their input and emit one shared changed signal, while the chips and the selected index are
 * worked out anew on every read, so no cached result can go stale. Choosing a tab only reports its
 * value: the selection moves when the owner writes it back.
 */
#include "features/word_list/word_list_views.h"

#include "services/i18n/i18n_service.h"
#include "shared/helpers/app_haptics.h"

namespace tavirol {

namespace {

// Falls back to the key itself when the translation service throws, so that a chip still has text
// and no exception leaves a property read.
QString translated(const QString& key, const QStringList& args = {}) {
    try {
        return i18nServicePod().translate(key, args);
    } catch (const std::exception&) {
        return key;
    }
}

QString kindName(AnswerChipKind k) {
    switch (k) {
        case AnswerChipKind::notPractised: return QStringLiteral("notPractised");
        case AnswerChipKind::right: return QStringLiteral("right");
        case AnswerChipKind::almost: return QStringLiteral("almost");
        case AnswerChipKind::wrong: return QStringLiteral("wrong");
        case AnswerChipKind::successRate: return QStringLiteral("successRate");
    }
    return {};
}

}  // namespace

WordListAnswerStatsModel::WordListAnswerStatsModel(QObject* parent) : QObject(parent) {}

void WordListAnswerStatsModel::setHistory(const QString& v) {
    history_ = v;
    stats_ = TermAnswerStats::fromHistory(v);
    emit changed();
}

// Replaces the counts but leaves the history text as it was, so the chips follow whichever of this
// and setHistory ran last.
void WordListAnswerStatsModel::setStats(const TermAnswerStats& stats) {
    stats_ = stats;
    emit changed();
}

QString WordListAnswerStatsModel::focus() const {
    // Keeps what follows the first dot, so a name such as "Focus.mistakes" becomes "mistakes", the
    // form that setFocus accepts.
    return WordListAnswerStatsFocuses::toString(focus_).section(QLatin1Char('.'), 1);
}

void WordListAnswerStatsModel::setFocus(const QString& v) {
    // Any text other than the two known names selects none.
    setFocus(v == QLatin1String("mistakes")      ? WordListAnswerStatsFocus::mistakes
             : v == QLatin1String("successRate") ? WordListAnswerStatsFocus::successRate
                                                 : WordListAnswerStatsFocus::none);
}

void WordListAnswerStatsModel::setFocus(WordListAnswerStatsFocus f) {
    focus_ = f;
    emit changed();
}

void WordListAnswerStatsModel::setShowSuccessRate(bool v) {
    showSuccessRate_ = v;
    emit changed();
}

void WordListAnswerStatsModel::setShowNotPractised(bool v) {
    showNotPractised_ = v;
    emit changed();
}

QVariantList WordListAnswerStatsModel::chips() const {
    QVariantList out;
    for (const auto& c : WordListAnswerStats::chips(stats_, focus_, showSuccessRate_, showNotPractised_)) {
        QString text = c.label;
        // For these two kinds the label is a translation key; the success rate also passes its
        // percent as the argument, 0 when there is none. Other kinds show their label
        // untranslated.
        if (c.kind == AnswerChipKind::successRate)
            text = translated(c.label, {QString::number(c.percent.value_or(0))});
        else if (c.kind == AnswerChipKind::notPractised)
            text = translated(c.label);
        const QString accessible = c.accessibilityKey.isEmpty() ? QString() : translated(c.accessibilityKey, {text});
        // Without a valid fill colour the chip is marked as themed.
        out.append(QVariantMap{{QStringLiteral("kind"), kindName(c.kind)},
                               {QStringLiteral("text"), text},
                               {QStringLiteral("icon"), c.icon},
                               {QStringLiteral("accessibleText"), accessible},
                               {QStringLiteral("themed"), !c.fillColor.isValid()},
                               {QStringLiteral("textColor"), c.textColor},
                               {QStringLiteral("fillColor"), c.fillColor},
                               {QStringLiteral("emphasised"), c.emphasised}});
    }
    return out;
}

WordListPillTabsModel::WordListPillTabsModel(QObject* parent) : QObject(parent) {}

void WordListPillTabsModel::setItems(const QVariantList& v) {
    items_ = v;
    emit changed();
}

void WordListPillTabsModel::setSelected(const QVariant& v) {
    if (v == selected_) return;
    selected_ = v;
    emit changed();
}

int WordListPillTabsModel::selectedIndex() const {
    // The first item with an equal value wins when values repeat; -1 means that no item matches.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].toMap().value(QStringLiteral("value")) == selected_) return i;
    return -1;
}

QString WordListPillTabsModel::countText(int index) const {
    if (index < 0 || index >= items_.size()) return {};
    const auto item = items_[index].toMap();
    const auto count = item.value(QStringLiteral("count"));
    // A missing count gives empty text, whereas a count of 0 gives "0".
    if (!count.isValid() || count.isNull()) return {};
    return QString::number(count.toLongLong());
}

bool WordListPillTabsModel::choose(int index) {
    if (index < 0 || index >= items_.size() || index == selectedIndex()) return false;
    const auto value = items_[index].toMap().value(QStringLiteral("value"));
    // An exception from the haptic call must not stop the choice from being reported.
    try {
        auto haptic = appHapticsPod().lightImpact();
        Q_UNUSED(haptic);
    } catch (const std::exception&) {
    }
    emit chosen(value);
    return true;
}

}  // namespace tavirol
