#pragma once
// DictionaryTerm: one entry of the local word dictionaries joined across languages on its
// key: the entry's own (English) text and, per language data code, its translation and an
// example of use. Entries are shared between the dictionary map and its readers; only a
// dictionary load changes them.
#include "shared/utils/term_lexical_category.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tavirol {

class DictionaryTerm {
public:
    DictionaryTerm() = default;
    // Trims the text; both maps are stored with each key turned into its language data code.
    DictionaryTerm(QString key, QString englishText, const QHash<QString, QString>& translations = {},
                   const QHash<QString, QString>& examplesOfUse = {});
    static DictionaryTerm fromEn(QString key, QString englishText) { return DictionaryTerm(key, englishText); }

    const QString& key() const { return key_; }
    const QString& englishText() const { return englishText_; }
    const QHash<QString, QString>& translations() const { return translations_; }
    const QHash<QString, QString>& examplesOfUse() const { return examplesOfUse_; }

    // The stored translation (with "&#39;" read as "'") when not empty; for "en" the
    // English text otherwise; none else.
    std::optional<QString> getTranslation(const QString& languageCode) const;
    // getTranslation of the locale's canonical language, in sentence case; "" when none.
    QString getTranslationValue(const QString& localeLanguageCode) const;
    // The stored example when not empty (kept as stored, no English fallback).
    std::optional<QString> getExampleOfUse(const QString& languageCode) const;
    QString getExampleOfUseValue(const QString& localeLanguageCode) const;
    bool hasTranslation(const QString& languageCode) const;
    // The part of speech named by the key's part after its last "_".
    TermLexicalCategory lexicalCategory() const;

    // Store the trimmed text, or remove the entry for none or an empty text.
    void setTranslation(const QString& languageCode, const std::optional<QString>& text);
    void setExampleOfUse(const QString& languageCode, const std::optional<QString>& text);
    // Column 2 (translation) and column 3 (example) of a translation-file row; a missing
    // column removes the stored value.
    void updateFromCsv(const QStringList& row, const QString& localeLanguageCode);

private:
    QString key_;
    QString englishText_;
    QHash<QString, QString> translations_;
    QHash<QString, QString> examplesOfUse_;
};

using DictionaryTermRef = std::shared_ptr<DictionaryTerm>;

// The entries of the English dictionary rows (header already dropped), in file order: a
// row with fewer than two fields is skipped; a later row with the same key replaces the
// earlier entry in the earlier place.
std::vector<DictionaryTermRef> dictionaryTermsFromEnglishRows(const std::vector<QStringList>& rows);

}  // namespace tavirol
