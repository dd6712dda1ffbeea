/*
 * Decides which translation, definition and example a shared word gets for its reader, and which
 * names a new list may try. sharedWordDraft() joins the word rules: it picks the translation with
 * readerTranslation(), the texts with sharedWordTexts(), and builds the item to save from them.
 * Language codes are compared by their base, so region and letter case make no difference. No
 * state is kept between calls; the clock is read for the creation time.
 */
#include "features/shared_list/data/shared_list_rules.h"

#include "base/time/clock.h"
#include "features/shared_list/deck_rules.h"
#include "shared/models/locale_code.h"

#include <QRegularExpression>

namespace tavirol::SharedListRules {

QString baseLanguage(const QString& code) {
    QString base = code.trimmed().toLower();
    const qsizetype cut = base.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut >= 0) base.truncate(cut);
    return base;
}

bool isSameLanguage(const QString& a, const QString& b) { return baseLanguage(a) == baseLanguage(b); }

QString readerTranslationCode(const LanguagePair& pair) {
    return LocaleCode::canonicalLanguage(pair.translationLanguage.languageCode);
}

QString readerLearningCode(const LanguagePair& pair) { return LocaleCode::canonicalLanguage(pair.originLanguage.languageCode); }

// With a list in "de" and a reader of "en", a blank dictionary translation is passed over for the
// server's. The owner's translation comes back as it is, untrimmed.
QString readerTranslation(const SharedListWord& word, const QString& listTranslationCode,
                          const QString& readerTranslationCode) {
    if (isSameLanguage(listTranslationCode, readerTranslationCode)) return word.translation;
    if (word.dictionary) {
        const QString dictionary = word.dictionary->translation.trimmed();
        if (!dictionary.isEmpty()) return dictionary;
    }
    const QString reader = word.readerTranslation.trimmed();
    if (!reader.isEmpty()) return reader;
    return word.translation;
}

// The owner's example is used whatever the translation language is, unlike the definition. Either
// text stays empty when neither source has one.
WordTexts sharedWordTexts(const SharedListWord& word, const TermInformation* information, bool sameTranslationLanguage) {
    WordTexts t;
    if (sameTranslationLanguage) t.definition = word.definition.trimmed();
    if (t.definition.isEmpty() && information) t.definition = information->definition.trimmed();
    t.example = word.example.trimmed();
    if (t.example.isEmpty() && information) t.example = information->example.trimmed();
    return t;
}

TermSaveItem sharedWordDraft(const SharedListWord& word, const SharedWordDetails& details,
                             const QString& listTranslationCode, const LanguagePair& pair) {
    const QString readerCode = readerTranslationCode(pair);
    const QString translation = readerTranslation(word, listTranslationCode, readerCode);
    const bool same = isSameLanguage(listTranslationCode, readerCode);
    // Stays null without a sense id or when its details did not arrive; the word is then still
    // saved, as a fresh record.
    const TermInformation* found = nullptr;
    if (word.senseId)
        if (auto it = details.find(*word.senseId); it != details.end()) found = &it->second;
    const WordTexts texts = sharedWordTexts(word, found, same);
    TermSaveItem item;
    if (!found) {
        TermInformation info;
        info.createdAt = clockPod().now();
        info.language = readerLearningCode(pair);
        info.text = word.text;
        info.translation = translation;
        info.translationLanguage = readerCode;
        info.definition = texts.definition;
        info.example = texts.example;
        item.termInfo = std::move(info);
        return item;
    }
    TermInformation info = *found;
    info.createdAt = clockPod().now();
    info.translation = translation;
    // Both sides are trimmed, so a difference in outer spaces alone keeps the dictionary example
    // with its translation and id. A truly different example must drop them, since they belong to
    // the replaced sentence.
    if (texts.example != info.example.trimmed()) {
        info.example = texts.example;
        info.exampleTranslation = std::nullopt;
        info.dictionaryExampleId = std::nullopt;
    }
    info.definition = texts.definition;
    item.remoteSenseId = word.senseId;
    item.remoteLexemeId = word.lexemeId ? word.lexemeId : std::optional<std::int64_t>(info.dictionaryResultId);
    item.termInfo = std::move(info);
    return item;
}

namespace {
// Counts code points, not UTF-16 units, so a cut cannot split a surrogate pair. The trim removes a
// space left at the cut, so the result may be shorter than asked.
QString sharedCutToPoints(const QString& text, qsizetype points) {
    QList<uint> ucs = text.toUcs4();
    if (ucs.size() > points) ucs.resize(points);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), ucs.size()).trimmed();
}
}  // namespace

QString listNameCandidate(const QString& title, int attempt) {
    const QString trimmed = title.trimmed();
    if (attempt <= 0) return trimmed;
    QString base = sharedCutToPoints(trimmed, DeckNames::kMaxLength);
    const bool reserved = std::any_of(DeckNames::reserved().cbegin(), DeckNames::reserved().cend(),
                                      [&](const QString& r) { return r.compare(base, Qt::CaseInsensitive) == 0; });
    if (base.isEmpty() || reserved) base = QStringLiteral("Shared deck");
    // From attempt 2 the suffix takes its room from the base: " 2" leaves 23 of the 25 points, "
    // 10" leaves 22, so the whole name stays within the limit.
    if (attempt == 1) return base;
    const QString suffix = QLatin1Char(' ') + QString::number(attempt);
    return sharedCutToPoints(base, DeckNames::kMaxLength - suffix.size()) + suffix;
}

}  // namespace tavirol::SharedListRules
