/*
 * Fills in missing translations of a record's example and definition, one service request at a
 * time, and writes each result back to the record so a later call returns it without a request.
 * Both paths first return a translation already held, then need a source text and an id of at
 * least 1. The definition is requested by sense id. The example needs its own id, which may first
 * have to be looked up in the sense's details, and that lookup can itself supply the translation.
 */
#include "shared/models/term_information_translations.h"

#include "api/dictionaries/dictionaries_api.h"

#include <QRegularExpression>

namespace tavirol::TermInformationTranslations {

namespace {

// Makes texts comparable despite spacing: " He  ran\nhome " becomes "He ran home". Letter case and
// punctuation still count.
QString squeezed(const QString& s) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return s.trimmed().replace(spaces, QStringLiteral(" "));
}

bool nonEmpty(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// Finds the stored example among the sense's examples and keeps its id (and translation).
QCoro::Task<std::optional<std::int64_t>> resolveExampleId(TermInformation& record, DictionariesApi& api) {
    // Without a sense id there is no example list to search, so the record stays untouched.
    if (!record.dictionarySenseId || *record.dictionarySenseId < 1) co_return std::nullopt;
    QCoro::Task<DictionarySenseDetailsResponse> call =
        api.getSenseDetails(record.language, *record.dictionarySenseId, record.translationLanguage);
    const DictionarySenseDetailsResponse details = co_await std::move(call);
    const auto& examples = details.sense.examples;
    const QString stored = squeezed(record.example);
    const DictionarySenseExample* taken = nullptr;
    for (const auto& e : examples) {
        if (squeezed(e.text) == stored) {
            taken = &e;
            break;
        }
    }
    // A sole example is accepted even when its text differs; with two or more, an unmatched text
    // yields no id.
    if (!taken && examples.size() == 1) taken = &examples.front();
    if (!taken || taken->id < 1) co_return std::nullopt;
    record.dictionaryExampleId = taken->id;
    const QString translation = taken->translation.trimmed();
    // A blank translation is not stored, so the caller goes on to request one by id.
    if (!translation.isEmpty()) record.exampleTranslation = translation;
    co_return std::as_const(taken->id);
}

}  // namespace

QCoro::Task<std::optional<QString>> getExampleTranslated(TermInformation& record, DictionariesApi& api) {
    if (nonEmpty(record.exampleTranslation)) co_return std::optional<QString>(record.exampleTranslation);  // a copy: never move from the record
    if (record.example.isEmpty()) co_return std::nullopt;
    std::optional<std::int64_t> exampleId;
    if (record.dictionaryExampleId && *record.dictionaryExampleId >= 1) {
        exampleId = record.dictionaryExampleId;
    } else {
        QCoro::Task<std::optional<std::int64_t>> resolve = resolveExampleId(record, api);
        exampleId = co_await std::move(resolve);
    }
    // Checked again because resolving the id may have just filled the translation, which makes the
    // second request unnecessary.
    if (nonEmpty(record.exampleTranslation)) co_return std::optional<QString>(record.exampleTranslation);  // a copy: never move from the record
    if (!exampleId || *exampleId < 1) co_return std::nullopt;
    QCoro::Task<DictionaryTranslationResponse> call =
        api.translateContent(record.language, TermContentType::example, *exampleId, record.translationLanguage);
    const DictionaryTranslationResponse answer = co_await std::move(call);
    // An empty answer leaves the record unchanged, so the next call asks again.
    if (answer.translation.isEmpty()) co_return std::nullopt;
    record.exampleTranslation = answer.translation;
    co_return answer.translation;
}

QCoro::Task<std::optional<QString>> getDefinitionTranslated(TermInformation& record, DictionariesApi& api) {
    if (nonEmpty(record.definitionTranslation)) co_return std::optional<QString>(record.definitionTranslation);
    // Nothing is looked up here: a record lacking a valid sense id gets no definition translation.
    if (record.definition.isEmpty() || !record.dictionarySenseId || *record.dictionarySenseId < 1) co_return std::nullopt;
    QCoro::Task<DictionaryTranslationResponse> call = api.translateContent(
        record.language, TermContentType::definition, *record.dictionarySenseId, record.translationLanguage);
    const DictionaryTranslationResponse answer = co_await std::move(call);
    if (answer.translation.isEmpty()) co_return std::nullopt;
    record.definitionTranslation = answer.translation;
    co_return answer.translation;
}

QCoro::Task<std::optional<QString>> getExampleTranslated(TermInformation& record) {
    auto api = dictionariesApiPod.get();
    // The inner call takes the client by reference, so the local api must stay in this coroutine's
    // frame until the await ends.
    QCoro::Task<std::optional<QString>> call = getExampleTranslated(record, *api);
    co_return co_await std::move(call);
}

QCoro::Task<std::optional<QString>> getDefinitionTranslated(TermInformation& record) {
    auto api = dictionariesApiPod.get();
    QCoro::Task<std::optional<QString>> call = getDefinitionTranslated(record, *api);
    co_return co_await std::move(call);
}

}  // namespace tavirol::TermInformationTranslations
