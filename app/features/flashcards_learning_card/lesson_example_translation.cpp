/*
 * Supplies the translation of a term's example sentence for a lesson card, fetching it when the
 * record has none. The model takes a record as its source and, while active, listens to a shared
 * entry keyed by that record's content; the entry's coroutine returns the stored translation or
 * asks the translator and saves the answer. Each notification leads back to read(), which
 * publishes the text. Failures are logged and show as empty text.
 */
#include "features/flashcards_learning_card/lesson_example_translation.h"

#include "features/term_view/term_translation.h"
#include "services/logger/logger_service.h"
#include "shared/models/record_id.h"

#include <QPointer>
#include <tuple>

namespace tavirol {

namespace {

using Record = std::shared_ptr<const TermInformation>;

const DevLogger& lessonExampleLog() {
    static const DevLogger log(QStringLiteral("lesson_example_translation"));
    return log;
}

auto identity(const TermInformation& r) {
    // The tuple holds references, so both records must outlive the comparison. Records equal in
    // these six fields share one entry, and a differing exampleTranslation alone does not start
    // another.
    return std::tie(r.id, r.language, r.translationLanguage, r.text, r.translation, r.example);
}

// The key is taken by value, so the coroutine's own copy keeps the record alive across the awaits.
QCoro::Task<std::optional<QString>> translateExample(LessonExampleTranslationKey key) {
    if (!key.record) co_return std::nullopt;
    try {
        const QString stored = key.record->exampleTranslation.value_or(QString()).trimmed();
        // A stored translation wins before the translator is even obtained.
        if (!stored.isEmpty()) co_return stored;
        if (key.record->example.trimmed().isEmpty()) co_return std::nullopt;
        // The record behind the key is const and shared, so the translation is written to a
        // private copy.
        auto record = std::make_shared<TermInformation>(*key.record);
        std::shared_ptr<TermContentTranslator> translator = termContentTranslatorPod.get();
        QCoro::Task<std::optional<QString>> fetching = translator->translate(record, TermContentKind::example);
        const std::optional<QString> fetched = co_await std::move(fetching);
        const QString translation = fetched.value_or(QString()).trimmed();
        if (translation.isEmpty()) co_return std::nullopt;
        // An unsaved record still gets its translation shown, but nothing is written for it.
        if (record->id != kUnsavedRecordId) {
            record->exampleTranslation = translation;
            QCoro::Task<void> saving = translator->save(*record);
            co_await std::move(saving);
        }
        co_return translation;
    } catch (const std::exception& e) {
        lessonExampleLog().info(QStringLiteral("Lesson card example translation failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        lessonExampleLog().info(QStringLiteral("Lesson card example translation failed: unknown error"));
    }
    co_return std::nullopt;
}

}  // namespace

bool LessonExampleTranslationKey::operator<(const LessonExampleTranslationKey& other) const {
    // A missing record sorts before a present one, and two missing ones are equivalent, which
    // keeps the ordering strict.
    if (!record || !other.record) return !record && other.record;
    return identity(*record) < identity(*other.record);
}

// Kept once started: the answer lasts for the life of the application.
const FuturePodFamily<LessonExampleTranslationKey, std::optional<QString>> lessonExampleTranslationPod(
    [](LessonExampleTranslationKey key) { return translateExample(std::move(key)); }, FamilyDisposal::keep);

QVariant lessonExampleSourceOf(std::shared_ptr<const TermInformation> record) {
    return record ? QVariant::fromValue(std::move(record)) : QVariant();
}

LessonExampleTranslationModel::LessonExampleTranslationModel(QObject* parent) : QObject(parent) {}

void LessonExampleTranslationModel::setSource(const QVariant& source) {
    source_ = source;
    emit sourceChanged();
    follow();
}

void LessonExampleTranslationModel::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // The active flag has no signal of its own here; its changes are announced through
    // sourceChanged.
    emit sourceChanged();
    follow();
}

void LessonExampleTranslationModel::follow() {
    // The old subscription goes first, so the previous record can no longer notify once the key
    // changes.
    subscription_.reset();
    key_.reset();
    // A variant of another type, or an empty one, counts as no record, which clears the text
    // through read().
    const Record record = source_.canConvert<Record>() ? source_.value<Record>() : Record();
    if (active_ && record) {
        key_ = LessonExampleTranslationKey{record};
        QPointer<LessonExampleTranslationModel> self(this);
        subscription_ = lessonExampleTranslationPod.listen(*key_, [self] {
            // The guarded pointer covers a notification that arrives after the model is destroyed.
            if (self) self->read();
        });
    }
    read();
}

void LessonExampleTranslationModel::read() {
    QString next;
    if (key_) {
        try {
            // Until there is an answer the fallback applies and the text is empty.
            next = lessonExampleTranslationPod(*key_).valueOr(std::nullopt).value_or(QString());
        } catch (const std::exception& e) {
            lessonExampleLog().info(QStringLiteral("Lesson card example translation failed: ") + QString::fromUtf8(e.what()));
        }
    }
    if (next == text_) return;
    text_ = next;
    emit textChanged();
}

}  // namespace tavirol
