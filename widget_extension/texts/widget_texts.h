#pragma once
// The widget's own texts in twelve languages (it does not use the application's tables).
#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>

namespace tavirol::widget {

class PreferredLanguages;

struct WidgetTexts {
    QString name;
    QString description;
    QString emptyTitle;
    QString emptyHint;
    QString sampleWord;
    QString sampleTranslation;
    QString previous;
    QString next;
    QString listen;

    bool operator==(const WidgetTexts&) const = default;

    // The rows by language code ("en", "de", ...), built once.
    static const QHash<QString, WidgetTexts>& byLanguage();
    // The texts for a list of preferred language tags: the first tag's part before "-",
    // looked up exactly; English when there is no tag or no row.
    static const WidgetTexts& forLanguages(const QStringList& preferred);
    // The texts of the device's language, chosen at the first use in the process.
    static const WidgetTexts& current();
};

// Chooses the texts once, at the first use from any thread, from the given languages.
class WidgetTextsChoice {
public:
    explicit WidgetTextsChoice(const PreferredLanguages& languages) : languages_(languages) {}
    const WidgetTexts& get();

private:
    const PreferredLanguages& languages_;
    std::once_flag once_;
    const WidgetTexts* chosen_ = nullptr;
};

}  // namespace tavirol::widget
