/*
 * Builds, displays, judges and stores the dictionary details of a term. New records go through
 * create, which trims their texts, and copy sends an existing record through it again. The display
 * methods choose among competing sources, such as own or dictionary pictures and several
 * transcriptions, and drop blanks and repeats. The completeness functions build on these methods
 * to tell whether a record still lacks data. The schema maps the record to its collection and
 * stores the transcriptions as JSON text, with a direct writer and a strict direct reader for the
 * plain case.
 */
#include "shared/models/term_information.h"

#include "api/client_environment.h"
#include "base/time/clock.h"
#include "shared/extensions/string_ext.h"
#include "shared/models/language_rules.h"
#include "shared/services/word_pictures/word_picture_files.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>

namespace tavirol {

namespace {

// Keeps the difference between absent and blank: a text of spaces becomes an empty text, not none.
// Use nonBlankTrimmed where blank has to count as absent.
std::optional<QString> trimmedOpt(const std::optional<QString>& s) {
    if (!s) return std::nullopt;
    return s->trimmed();
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString>& s) {
    if (!s) return std::nullopt;
    QString t = s->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

bool isBlank(const std::optional<QString>& s) { return !s || s->trimmed().isEmpty(); }

// Cuts at the first "-" or "_": "en-GB" and "en_GB" both give "en", and a code without a separator
// comes back whole, in lower case.
QString baseLanguage(const QString& code) {
    const QString lower = code.toLower().trimmed();
    qsizetype cut = lower.size();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower[i] == u'-' || lower[i] == u'_') {
            cut = i;
            break;
        }
    }
    return lower.left(cut);
}

// Gives the second piece in lower case, "gb" for "en-GB", and an empty text when the code has one
// piece only.
QString countryPart(const QString& code) {
    const QStringList parts = code.toLower().trimmed().split(QRegularExpression(QStringLiteral("[-_]")));
    return parts.size() > 1 ? parts[1] : QString();
}

// These three helpers serve toString, where an absent value prints as the word null.
QString optText(const std::optional<QString>& s) { return s ? *s : QStringLiteral("null"); }
QString optInt(const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
QString listText(const std::vector<QString>& l) {
    QStringList parts(l.begin(), l.end());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// ---- TermLexicalCategory ----------------------------------------------------------------------

namespace TermLexicalCategories {

// The unknown category gives an empty text, which displayLexicalCategory takes as the sign to
// search the extra fields instead.
QString localizedName(TermLexicalCategory c, const UiTranslator& translator) {
    if (c == TermLexicalCategory::unknown) return {};
    const QString key = QStringLiteral("models.lexicalCategory.") + name(c);
    const QString t = translator.translate(key);
    // An empty answer or the key itself both count as no translation, so the user sees the
    // built-in name rather than a raw key.
    if (!t.isEmpty() && t != key) return t;
    return displayName(c);
}

QString localizedName(TermLexicalCategory c) { return localizedName(c, uiTranslatorPod()); }

}  // namespace TermLexicalCategories

// ---- TermTranscription -----------------------------------------------------------------------

std::optional<QString> TermTranscription::displayLabel() const {
    const QString t = normalizedType();
    if (t.isEmpty()) return std::nullopt;
    // Built once, on first use. The lookup is by normalized type, so the keys here must be in that
    // form.
    static const QHash<QString, QString> fixed{
        {"simple_ipa", "IPA"},         {"broad", "Broad"},       {"narrow", "Narrow"}, {"hiragana", "Hiragana"},
        {"katakana", "Katakana"},      {"romaji", "Romaji"},     {"pinyin", "Pinyin"},
    };
    if (const auto it = fixed.constFind(t); it != fixed.constEnd()) return *it;
    // A type of ASCII without "_" or white space is one part: the label is the type itself.
    if (std::none_of(t.cbegin(), t.cend(), [](QChar c) {
            return c.unicode() >= 0x80 || c == u'_' || c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
        })) {
        return t;
    }
    static const QRegularExpression separators(QStringLiteral("[_\\s]+"));
    // Runs of separators count as one and those at the ends vanish: "simple_ipa_gb" becomes
    // "simple ipa gb". A type made only of separators gives an empty label, not none.
    return t.split(separators, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

QString TermTranscription::toString() const {
    return QStringLiteral("TermTranscription(type: ") + type + QStringLiteral(", value: ") + value + QLatin1Char(')');
}

// Only type and value carry information; the other four entries are derived from them, and
// from_json ignores them. transcriptionsJsonText has to write the same keys in the same order, so
// a change here needs one there and in transcriptionsFromJsonText.
void to_json(isar::Json& j, const TermTranscription& t) {
    j = isar::Json::object();
    const auto label = t.displayLabel();
    j["displayLabel"] = label ? isar::Json(label->toStdString()) : isar::Json(nullptr);
    j["hasValue"] = t.hasValue();
    j["normalizedType"] = t.normalizedType().toStdString();
    j["trimmedValue"] = t.trimmedValue().toStdString();
    j["type"] = t.type.toStdString();
    j["value"] = t.value.toStdString();
}

void from_json(const isar::Json& j, TermTranscription& t) {
    // When no text is read for a key, the field becomes empty, so a transcription always has both
    // parts.
    t.type = json::storedText(j, "type").value_or(QString());
    t.value = json::storedText(j, "value").value_or(QString());
}

namespace {

// The stored JSON text of transcriptions as to_json and the JSON writer give it, written
// directly: a list of them is stored with every term information record.
bool transcriptionsJsonText(const std::vector<TermTranscription>& list, std::string& out) {
    // One buffer per thread, reused for each text so that its memory is not allocated anew; it has
    // to be cleared before each use.
    thread_local std::string utf8;
    const auto add = [&out](const char* key, const QString& text) {
        utf8.clear();
        isar::appendUtf8(utf8, text);
        // Text that does not turn into well-formed UTF-8 stops the writing. The output may then
        // already hold part of a list, so it counts only when the function returns true.
        if (!isar::quick_json::isWellFormedUtf8(utf8)) return false;
        // The key comes with its quotes, its colon and the brace or comma before it, and goes out
        // as it is; only the value passes through the string writer.
        out += key;
        isar::quick_json::appendString(out, utf8);
        return true;
    };
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TermTranscription& t = list[i];
        if (i) out += ',';
        const auto label = t.displayLabel();
        if (label) {
            if (!add("{\"displayLabel\":", *label)) return false;
        } else {
            out += "{\"displayLabel\":null";
        }
        out += t.hasValue() ? ",\"hasValue\":true" : ",\"hasValue\":false";
        // The || chain stops at the first text that fails. The key order is the one the direct
        // reader expects, piece by piece.
        if (!add(",\"normalizedType\":", t.normalizedType()) || !add(",\"trimmedValue\":", t.trimmedValue()) ||
            !add(",\"type\":", t.type) || !add(",\"value\":", t.value)) {
            return false;
        }
        out += '}';
    }
    out += ']';
    return true;
}

// Transcriptions read from stored JSON text of exactly the shape transcriptionsJsonText
// writes with plain texts (no escapes); none for anything else, which the JSON reader reads.
std::optional<std::vector<TermTranscription>> transcriptionsFromJsonText(std::string_view text) {
    // The read position. It moves only past characters that are there, so it never exceeds the
    // text's length, which substr needs in order not to throw.
    std::size_t at = 0;
    const auto take = [&](std::string_view expected) {
        // A failed match leaves the position alone, so an alternative can be tried at the same
        // place, as with "true" and "false" below.
        if (text.substr(at, expected.size()) != expected) return false;
        at += expected.size();
        return true;
    };
    // A plain string: no escapes or controls, well-formed UTF-8.
    const auto string = [&]() -> std::optional<std::string_view> {
        // Returns a view into the source text without the quotes, so no copy is made for strings
        // that are only checked. A failure may leave the position inside the string; that does no
        // harm, because each caller then gives up the whole read.
        if (at >= text.size() || text[at] != '"') return std::nullopt;
        const std::size_t start = ++at;
        while (at < text.size() && text[at] != '"') {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '\\' || c < 0x20) return std::nullopt;
            ++at;
        }
        // The text ended before a closing quote.
        if (at >= text.size()) return std::nullopt;
        const std::string_view value = text.substr(start, at - start);
        ++at;
        if (!isar::quick_json::isWellFormedUtf8(value)) return std::nullopt;
        return value;
    };
    std::vector<TermTranscription> out;
    if (!take("[")) return std::nullopt;
    // An empty list is accepted only if nothing follows it; even a trailing space gives none.
    if (take("]")) return at == text.size() ? std::optional(std::move(out)) : std::nullopt;
    for (;;) {
        if (!take("{\"displayLabel\":")) return std::nullopt;
        // The label, like the flag and the two normalized texts after it, is checked for its shape
        // and then dropped, because it can be derived again from type and value.
        if (!take("null") && !string()) return std::nullopt;
        if (!take(",\"hasValue\":")) return std::nullopt;
        if (!take("true") && !take("false")) return std::nullopt;
        if (!take(",\"normalizedType\":") || !string()) return std::nullopt;
        if (!take(",\"trimmedValue\":") || !string()) return std::nullopt;
        if (!take(",\"type\":")) return std::nullopt;
        const auto type = string();
        if (!type || !take(",\"value\":")) return std::nullopt;
        const auto value = string();
        if (!value || !take("}")) return std::nullopt;
        // The views are copied into QStrings here, so the result does not depend on the source
        // text staying alive.
        out.push_back({QString::fromUtf8(type->data(), static_cast<qsizetype>(type->size())),
                       QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()))});
        // After a comma the loop demands another full object, so a list that ends in ",]" gives
        // none.
        if (take(",")) continue;
        if (take("]") && at == text.size()) return out;
        return std::nullopt;
    }
}

}  // namespace

// ---- TermInformation -------------------------------------------------------------------------

TermInformation TermInformation::create(const QString& language, const QString& text, const QString& translation,
                                        const QString& translationLanguage, Details d) {
    // Texts are trimmed, while the language codes and the entries of the text lists are taken as
    // given. The id and the own picture fields are not set here.
    TermInformation i;
    i.text = text.trimmed();
    i.language = language;
    i.translation = translation.trimmed();
    i.translationLanguage = translationLanguage;
    i.lexicalCategory = d.lexicalCategory;
    i.proficiency = d.proficiency;
    i.transcription = trimmedOpt(d.transcription);
    i.transcriptions.reserve(d.transcriptionEntries.size());
    // Each entry is built anew through make rather than copied, so copy() sends its entries
    // through make as well.
    for (const auto& t : d.transcriptionEntries) i.transcriptions.push_back(TermTranscription::make(t.type, t.value));
    i.definition = d.definition.trimmed();
    i.example = d.example.trimmed();
    i.prefix = trimmedOpt(d.prefix);
    // The details were passed by value, so their lists can be moved out without touching the
    // caller's.
    i.synonyms = std::move(d.synonyms);
    i.antonyms = std::move(d.antonyms);
    i.collocations = std::move(d.collocations);
    i.englishEquivalent = trimmedOpt(d.englishEquivalent);
    i.publicImageAssetId = d.publicImageAssetId;
    i.publicImageFullUrl = trimmedOpt(d.publicImageFullUrl);
    i.publicImageThumbUrl = trimmedOpt(d.publicImageThumbUrl);
    i.definitionTranslation = trimmedOpt(d.definitionTranslation);
    i.exampleTranslation = trimmedOpt(d.exampleTranslation);
    i.additionalInformations = std::move(d.additionalInformations);
    i.translationAlternatives = std::move(d.translationAlternatives);
    i.termOverrideSuggestion = std::move(d.termOverrideSuggestion);
    i.dictionaryResultId = d.dictionaryResultId;
    i.dictionarySenseId = d.dictionarySenseId;
    i.dictionaryExampleId = d.dictionaryExampleId;
    // The time of this call, also when copy() is the caller: a copy does not keep the creation
    // time of its source.
    i.createdAt = clockPod().now();
    return i;
}

// Goes through create, so the texts are trimmed again and the creation time is new. The id is not
// carried over. A field added to the record has to be added here too, or copies lose it.
TermInformation TermInformation::copy() const {
    TermInformation c = create(language, text, translation, translationLanguage,
                               Details{
                                   .lexicalCategory = lexicalCategory,
                                   .proficiency = proficiency,
                                   .transcription = transcription,
                                   .transcriptionEntries = transcriptions,
                                   .definition = definition,
                                   .example = example,
                                   .prefix = prefix,
                                   .synonyms = synonyms,
                                   .antonyms = antonyms,
                                   .collocations = collocations,
                                   .englishEquivalent = englishEquivalent,
                                   .publicImageAssetId = publicImageAssetId,
                                   .publicImageFullUrl = publicImageFullUrl,
                                   .publicImageThumbUrl = publicImageThumbUrl,
                                   .definitionTranslation = definitionTranslation,
                                   .exampleTranslation = exampleTranslation,
                                   .additionalInformations = additionalInformations,
                                   .translationAlternatives = translationAlternatives,
                                   .termOverrideSuggestion = termOverrideSuggestion,
                                   .dictionaryResultId = dictionaryResultId,
                                   .dictionarySenseId = dictionarySenseId,
                                   .dictionaryExampleId = dictionaryExampleId,
                               });
    // The own picture fields are not among the details that create takes, so they are carried over
    // one by one.
    c.ownPictureId = ownPictureId;
    c.ownPictureFullUrl = ownPictureFullUrl;
    c.ownPictureThumbUrl = ownPictureThumbUrl;
    c.ownPictureFile = ownPictureFile;
    c.ownPictureChangedAt = ownPictureChangedAt;
    return c;
}

// Prefers the small picture and falls back to the large one; dictionaryLargeImageUrl tries them
// the other way round. A blank address counts as absent in both, so it cannot hide a usable one.
std::optional<QString> TermInformation::dictionaryThumbnailImageUrl() const {
    if (auto t = nonBlankTrimmed(publicImageThumbUrl)) return t;
    return nonBlankTrimmed(publicImageFullUrl);
}

std::optional<QString> TermInformation::dictionaryLargeImageUrl() const {
    if (auto t = nonBlankTrimmed(publicImageFullUrl)) return t;
    return nonBlankTrimmed(publicImageThumbUrl);
}

// A picture file comes before any address and gives a path instead of a web address, so callers
// must be able to load both. The file has no separate small version: the large variant below
// returns the same path.
std::optional<QString> TermInformation::ownThumbnailImageUrl() const {
    if (auto file = nonBlankTrimmed(ownPictureFile)) return wordPictureFilesPod().pathOf(*file);
    if (auto t = nonBlankTrimmed(ownPictureThumbUrl)) return t;
    return nonBlankTrimmed(ownPictureFullUrl);
}

std::optional<QString> TermInformation::ownLargeImageUrl() const {
    if (auto file = nonBlankTrimmed(ownPictureFile)) return wordPictureFilesPod().pathOf(*file);
    if (auto t = nonBlankTrimmed(ownPictureFullUrl)) return t;
    return nonBlankTrimmed(ownPictureThumbUrl);
}

// Any own picture source wins over the dictionary, even one of the other size: with only a large
// own picture, that one is returned here rather than the dictionary's thumbnail.
std::optional<QString> TermInformation::preferredThumbnailImageUrl() const {
    if (auto own = ownThumbnailImageUrl()) return own;
    return dictionaryThumbnailImageUrl();
}

std::optional<QString> TermInformation::preferredLargeImageUrl() const {
    if (auto own = ownLargeImageUrl()) return own;
    return dictionaryLargeImageUrl();
}

bool TermInformation::hasOwnPicture() const { return !isBlank(ownPictureFile) || !isBlank(ownPictureFullUrl); }

// Works in three steps: choose the entries that have a value, with at most one simple IPA entry
// for English; format them and drop repeats; and if nothing is left, try the single transcription
// field.
std::vector<QString> TermInformation::displayTranscriptionValues() const {
    std::vector<const TermTranscription*> kept;
    for (const auto& t : transcriptions) {
        if (t.hasValue()) kept.push_back(&t);
    }
    std::vector<const TermTranscription*> chosen;
    if (!kept.empty()) {
        // Only English has the choice between the two simple IPA types; for other languages each
        // entry with a value goes on to formatting.
        if (baseLanguage(language) != QLatin1String("en")) {
            chosen = kept;
        } else {
            const TermTranscription* simple = nullptr;
            const TermTranscription* british = nullptr;
            // The first entry of either IPA type marks the place in the list where the chosen one
            // will stand.
            const TermTranscription* firstIpa = nullptr;
            for (const auto* t : kept) {
                const QString type = t->normalizedType();
                const bool isSimple = type == QLatin1String("simple_ipa");
                const bool isBritish = type == QLatin1String("simple_ipa_gb");
                if (isSimple && !simple) simple = t;
                if (isBritish && !british) british = t;
                if ((isSimple || isBritish) && !firstIpa) firstIpa = t;
            }
            // English without a simple IPA entry has nothing to choose between, so it is treated
            // like the other languages.
            if (!firstIpa) {
                chosen = kept;
            } else {
                const bool gb = countryPart(language) == QLatin1String("gb");
                // Each variant falls back to the other. The result is never null, because firstIpa
                // is set only when at least one of the two is.
                const TermTranscription* pick = gb ? (british ? british : simple) : (simple ? simple : british);
                for (const auto* t : kept) {
                    const QString type = t->normalizedType();
                    const bool isIpa = type == QLatin1String("simple_ipa") || type == QLatin1String("simple_ipa_gb");
                    if (!isIpa) chosen.push_back(t);
                    else if (t == firstIpa) chosen.push_back(pick);
                }
            }
        }
    }
    std::vector<QString> values;
    QSet<QString> seen;
    for (const auto* t : chosen) {
        const auto formatted = LanguageTranscriptionConfig::formatTranscription(t->trimmedValue(), language);
        if (!formatted) continue;
        // Repeats are found after formatting and without regard to case, so two entries that would
        // look the same show once, in the spelling of the first.
        const QString lower = formatted->toLower();
        if (seen.contains(lower)) continue;
        seen.insert(lower);
        values.push_back(*formatted);
    }
    // Also reached when there were entries but none of them could be formatted.
    if (values.empty()) {
        if (auto one = LanguageTranscriptionConfig::formatTranscription(transcription, language)) values.push_back(*one);
    }
    return values;
}

std::optional<QString> TermInformation::displayTranscription() const {
    const auto values = displayTranscriptionValues();
    if (values.empty()) return std::nullopt;
    // Two values a and b read "a • b".
    return QStringList(values.begin(), values.end()).join(QStringLiteral(" • "));
}

// Asks only whether a value is present and does not format it, so it answers whether there is
// data, not what will be displayed.
bool TermInformation::hasTranscriptionData() const {
    for (const auto& t : transcriptions) {
        if (t.hasValue()) return true;
    }
    return !isBlank(transcription);
}

// The record's own category comes first; the extra fields are searched only when it gives no name.
std::optional<QString> TermInformation::displayLexicalCategory(const UiTranslator& translator) const {
    const QString own = TermLexicalCategories::localizedName(lexicalCategory, translator);
    if (!own.isEmpty()) return own;
    // Paths of the dictionary's extra fields that carry a part of speech.
    static const QSet<QString> keys{"dictionary.pos", "grammar.pos", "grammar.part_of_speech",  // not-a-key
                                    "grammar.partOfSpeech", "formGrammar.pos",                  // not-a-key
                                    "formGrammar.part_of_speech"};                              // not-a-key
    // The list is flat, with key and value in turn. Steps of two look at keys only, and the bound
    // skips a last key that has no value.
    for (std::size_t k = 0; k + 1 < additionalInformations.size(); k += 2) {
        if (!keys.contains(additionalInformations[k])) continue;
        const QString value = additionalInformations[k + 1].trimmed();
        // A blank value does not settle the matter; a later key may still hold one.
        if (value.isEmpty()) continue;
        const auto parsed = TermLexicalCategories::fromString(value);
        // The first value that is not blank decides: if it cannot be recognised, the search ends
        // without trying later keys.
        if (parsed == TermLexicalCategory::unknown) return std::nullopt;
        const QString name = TermLexicalCategories::localizedName(parsed, translator);
        if (name.isEmpty()) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

std::optional<QString> TermInformation::displayLexicalCategory() const { return displayLexicalCategory(uiTranslatorPod()); }

// The main translation comes first, then the alternatives in their order, each trimmed and without
// regard to case when repeats are dropped. "Dog", " dog " and "hound" give "Dog", "hound".
std::vector<QString> TermInformation::allTranslations() const {
    std::vector<QString> out;
    QSet<QString> seen;
    auto take = [&](const QString& s) {
        const QString t = s.trimmed();
        if (t.isEmpty()) return;
        const QString lower = t.toLower();
        if (seen.contains(lower)) return;
        seen.insert(lower);
        out.push_back(t);
    };
    take(translation);
    for (const auto& a : translationAlternatives) take(a);
    return out;
}

// Needs both ids, since the key is made of the pair: result 12 and sense 7 give "sense-12-7".
std::optional<QString> TermInformation::dictionarySenseKey() const {
    if (!dictionaryResultId || !dictionarySenseId) return std::nullopt;
    return QStringLiteral("sense-%1-%2").arg(*dictionaryResultId).arg(*dictionarySenseId);
}

// Finds the first entry under the one fixed key for the dictionary context check.
// upsertAdditionalInformation searches in the same way, so a value it sets is the one read back
// here.
std::optional<QString> TermInformation::getAdditionalInformationValue() const {
    for (std::size_t k = 0; k < additionalInformations.size(); ++k) {
        if (additionalInformations[k] != kDictionaryContextCheckedAtKey) continue;
        if (k + 1 >= additionalInformations.size()) return std::nullopt;
        return additionalInformations[k + 1];
    }
    return std::nullopt;
}

void TermInformation::upsertAdditionalInformation(const QString& value) {
    for (std::size_t k = 0; k < additionalInformations.size(); ++k) {
        if (additionalInformations[k] != kDictionaryContextCheckedAtKey) continue;
        if (k + 1 < additionalInformations.size()) additionalInformations[k + 1] = value;
        else additionalInformations.push_back(value);
        return;
    }
    addAdditionalInformation(value);
}

// Appends without looking for an earlier entry. Since reading stops at the first match, a second
// pair would never be seen; use upsertAdditionalInformation to replace a value.
void TermInformation::addAdditionalInformation(const QString& value) {
    additionalInformations.push_back(kDictionaryContextCheckedAtKey);
    additionalInformations.push_back(value);
}

// Not a full picture of the record: the own picture fields, the translations of definition and
// example, the English equivalent and the extra fields are left out. The creation time is printed
// in local time, so the text depends on the time zone of the device.
QString TermInformation::toString() const {
    QStringList t;
    for (const auto& e : transcriptions) t << e.toString();
    QStringList parts{
        QStringLiteral("id: ") + (id == kUnsavedRecordId ? QStringLiteral("null") : QString::number(id)),
        QStringLiteral("text: ") + text,
        QStringLiteral("language: ") + language,
        QStringLiteral("translation: ") + translation,
        QStringLiteral("translationLanguage: ") + translationLanguage,
        QStringLiteral("lexicalCategory: ") + TermLexicalCategories::toString(lexicalCategory),
        QStringLiteral("proficiency: ") + TermProficiencies::toString(proficiency),
        QStringLiteral("transcription: ") + optText(transcription),
        QStringLiteral("transcriptions: [") + t.join(QStringLiteral(", ")) + QLatin1Char(']'),
        QStringLiteral("definition: ") + definition,
        QStringLiteral("example: ") + example,
        QStringLiteral("prefix: ") + optText(prefix),
        QStringLiteral("publicImageAssetId: ") + optInt(publicImageAssetId),
        QStringLiteral("publicImageFullUrl: ") + optText(publicImageFullUrl),
        QStringLiteral("publicImageThumbUrl: ") + optText(publicImageThumbUrl),
        QStringLiteral("synonyms: ") + listText(synonyms),
        QStringLiteral("antonyms: ") + listText(antonyms),
        QStringLiteral("collocations: ") + listText(collocations),
        QStringLiteral("translationAlternatives: ") + listText(translationAlternatives),
        QStringLiteral("createdAt: ") + createdAt.toLocal().toString(Qt::ISODateWithMs),
        QStringLiteral("dictionaryResultId: ") + optInt(dictionaryResultId),
        QStringLiteral("dictionarySenseId: ") + optInt(dictionarySenseId),
        QStringLiteral("dictionaryExampleId: ") + optInt(dictionaryExampleId),
    };
    return QStringLiteral("TermInformation: ") + parts.join(QStringLiteral(", "));
}

// The two enums pass through their stored numbers; a missing proficiency is read as -1, while a
// missing category is handed on as missing. dictionaryResultId, dictionarySenseId and
// termOverrideSuggestion have no property here, so they are not stored. The partial index takes a
// record when either language lacks a "-": "en" qualifies, "en-US" for both does not, and ifnull
// makes a null language count as bare.
const isar::CollectionSchema<TermInformation>& TermInformation::isarSchema() {
    using T = TermInformation;
    // Stored names in text order, as the stored format lays them out.
    static const auto schema =
        isar::CollectionSchema<T>("TermInformation", &T::id)
            .embedded("additionalInformations", &T::additionalInformations)
            .embedded("antonyms", &T::antonyms)
            .embedded("collocations", &T::collocations)
            .property("createdAt", &T::createdAt)
            .property("definition", &T::definition)
            .property("definitionTranslation", &T::definitionTranslation)
            .property("dictionaryExampleId", &T::dictionaryExampleId)
            .property("englishEquivalent", &T::englishEquivalent)
            .property("example", &T::example)
            .property("exampleTranslation", &T::exampleTranslation)
            .property("language", &T::language)
            .property(
                "lexicalCategory", [](const T& i) { return TermLexicalCategories::toStored(i.lexicalCategory); },
                [](T& i, std::optional<int> b) { i.lexicalCategory = TermLexicalCategories::fromStored(b); })
            .property("ownPictureChangedAt", &T::ownPictureChangedAt)
            .property("ownPictureFile", &T::ownPictureFile)
            .property("ownPictureFullUrl", &T::ownPictureFullUrl)
            .property("ownPictureId", &T::ownPictureId)
            .property("ownPictureThumbUrl", &T::ownPictureThumbUrl)
            .property("prefix", &T::prefix)
            .property(
                "proficiency", [](const T& i) { return TermProficiencies::toStored(i.proficiency); },
                [](T& i, std::optional<int> b) { i.proficiency = TermProficiencies::fromStored(b.value_or(-1)); })
            .property("publicImageAssetId", &T::publicImageAssetId)
            .property("publicImageFullUrl", &T::publicImageFullUrl)
            .property("publicImageThumbUrl", &T::publicImageThumbUrl)
            .embedded("synonyms", &T::synonyms)
            .property("text", &T::text)
            .property("transcription", &T::transcription)
            .embedded("transcriptions", &T::transcriptions, {},
                      {.write = &transcriptionsJsonText, .read = &transcriptionsFromJsonText})
            .property("translation", &T::translation)
            .embedded("translationAlternatives", &T::translationAlternatives)
            .property("translationLanguage", &T::translationLanguage)
            // The records with a bare language code (no "-country"), which the start-up
            // repair looks at; normally none, so the index stays empty.
            .partialIndex("bareLanguage", {{"language"}, {"translationLanguage"}},
                          R"(ifnull(instr("language", '-'), 0) = 0 OR ifnull(instr("translationLanguage", '-'), 0) = 0)");
    return schema;
}

// ---- Completeness ----------------------------------------------------------------------------

namespace TermInformationCompleteness {
bool hasExampleData(const TermInformation& i) { return !i.example.trimmed().isEmpty(); }
// One filled list is enough, and the entries themselves are not checked for blank text.
bool hasRelationsData(const TermInformation& i) {
    return !i.synonyms.empty() || !i.antonyms.empty() || !i.collocations.empty();
}
bool hasDictionaryContextData(const TermInformation& i) { return hasExampleData(i) || hasRelationsData(i); }
// Any value that is not blank counts as the mark; its content is not read as a time or otherwise
// checked.
bool isDictionaryContextChecked(const TermInformation& i) { return !isBlank(i.getAdditionalInformationValue()); }
// Either the data or the mark is enough, so a term for which the check found no example and no
// related words can still become complete.
bool isDictionaryContextSatisfied(const TermInformation& i) {
    return hasDictionaryContextData(i) || isDictionaryContextChecked(i);
}
// Needs a known category, a definition, a transcription and a satisfied dictionary context, plus a
// prefix for nouns in languages that use one. Translations are not looked at here. Definition and
// prefix are tested without trimming, which fits records made by create, where both are already
// trimmed.
bool isComplete(const TermInformation& i) {
    if (i.lexicalCategory == TermLexicalCategory::unknown) return false;
    if (i.definition.isEmpty()) return false;
    if (!i.hasTranscriptionData()) return false;
    // The prefix counts only when both conditions hold, so a verb in such a language, or a noun in
    // a language without prefixes, can be complete without one.
    if (LanguagePrefixConfig::languageSupportsPrefix(i.language) && i.lexicalCategory == TermLexicalCategory::noun &&
        (!i.prefix || i.prefix->isEmpty()))
        return false;
    return isDictionaryContextSatisfied(i);
}
// The translation test is what this adds to isComplete: a record can be complete and still need
// enhancement because it has no translation that is not blank.
bool needsEnhancement(const TermInformation& i) {
    return i.allTranslations().empty() || i.lexicalCategory == TermLexicalCategory::unknown || !isComplete(i);
}
}  // namespace TermInformationCompleteness

// ---- Queries ---------------------------------------------------------------------------------

namespace TermInformationQuery {
using isar::Condition;
// Text and translation match without regard to case, whereas the language conditions below compare
// exactly, so a code has to be given in its stored spelling.
Condition textEqualTo(const QString& value) { return Condition::equalTo("text", value, isar::Case::Insensitive); }
Condition translationEqualTo(const QString& value) {
    return Condition::equalTo("translation", value, isar::Case::Insensitive);
}
Condition languageEqualTo(const QString& value) { return Condition::equalTo("language", value); }
Condition translationLanguageEqualTo(const QString& value) { return Condition::equalTo("translationLanguage", value); }
Condition idEqualTo(std::int64_t id) { return Condition::idEqualTo(id); }
Condition ownPictureFileEqualTo() { return Condition::equalTo("ownPictureFile", QStringLiteral("")); }
Condition ownPictureFileIsNotNull() { return Condition::isNotNull("ownPictureFile"); }
// Reads this one field of the records the query matches. The stored name and the getter have to
// refer to the same field.
std::vector<std::optional<QString>> ownPictureFileProperty(const isar::Query<TermInformation>& query) {
    return query.property("ownPictureFile",
                          [](const TermInformation& i) { return std::optional<QString>(i.ownPictureFile); });
}
}  // namespace TermInformationQuery

}  // namespace tavirol
