/*
 * Translates term content on demand for two QML models. The section model shows or fetches the
 * translation of one example or definition and saves the record afterwards if it has a stored id.
 * The chip model translates a related word through a provider and speaks it. Neither asks for a
 * translation before toggle() or tap(), and answers are matched to their content by a generation
 * number in one and by the key in the other.
 */
#include "features/term_view/term_translation.h"

#include "api/dictionaries/dictionaries_api.h"
#include "services/logger/logger_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/models/record_id.h"
#include "shared/models/term_information_translations.h"
#include "shared/services/term_information/term_information_service.h"

#include <QPointer>

namespace tavirol {

namespace {

class DictionaryContentTranslator final : public TermContentTranslator {
public:
    QCoro::Task<std::optional<QString>> translate(std::shared_ptr<TermInformation> record,
                                                  TermContentKind kind) override {
        if (kind == TermContentKind::example) {
            auto t = TermInformationTranslations::getExampleTranslated(*record);
            co_return co_await t;
        }
        auto t = TermInformationTranslations::getDefinitionTranslated(*record);
        co_return co_await t;
    }
    QCoro::Task<void> save(TermInformation record) override {
        auto t = termInformationServicePod().save(std::move(record));
        co_await t;
    }
};

// A blank answer is thrown as an error, so the provider entry counts as failed and a tap can retry
// it; returned as text it would look like a finished lookup. The key is taken by value because the
// coroutine needs it after the wait.
QCoro::Task<QString> translateRelated(RelatedTranslationKey key) {
    auto request = dictionariesApiPod().translateText(key.sourceLanguageCode, key.text, key.translationLanguageCode);
    const auto answer = co_await request;
    const QString text = answer.translation.trimmed();
    if (text.isEmpty()) throw AppError(QStringLiteral("No translation for \"") + key.text + QStringLiteral("\""));
    co_return text;
}

}  // namespace

const Pod<TermContentTranslator> termContentTranslatorPod([] {
    return std::make_shared<DictionaryContentTranslator>();
});

const FuturePodFamily<RelatedTranslationKey, QString> termRelatedTranslationProvider(
    [](RelatedTranslationKey key) { return translateRelated(std::move(key)); },
    FamilyDisposal::autoDisposeUnlessLoaded);

// ---- TermTranslationSectionModel ----------------------------------------------------------

TermTranslationSectionModel::TermTranslationSectionModel(QObject* parent) : QObject(parent) {}

// Compares kind and text, not the record: a refreshed record with the same content keeps the open
// translation and a running fetch. Other content raises generation_, say from 3 to 4, so an answer
// asked for at 3 is dropped, and clears fetching_ so that a new fetch can start at once.
void TermTranslationSectionModel::setContent(const TermInformation& record, TermContentKind kind, const QString& text) {
    const bool same = record_ && kind == kind_ && text == text_;
    record_ = std::make_shared<TermInformation>(record);
    if (same) return;
    kind_ = kind;
    text_ = text;
    ++generation_;
    shown_ = false;
    fetching_ = false;
    error_.clear();
    const auto& stored = kind == TermContentKind::example ? record.exampleTranslation : record.definitionTranslation;
    translation_ = stored.value_or(QString());
    emit changed();
}

// A translation at hand, stored or fetched, is shown and hidden in turn without a request. With
// none, fetch() runs, which also makes the next call after a failure a retry.
void TermTranslationSectionModel::toggle() {
    if (!translation_.isEmpty()) {
        shown_ = !shown_;
        error_.clear();
        emit changed();
        return;
    }
    auto running = fetch();
    Q_UNUSED(running);
}

QCoro::Task<void> TermTranslationSectionModel::fetch() {
    if (fetching_ || !record_) co_return;
    const auto generation = generation_;
    const auto record = record_;
    const auto kind = kind_;
    fetching_ = true;
    error_.clear();
    emit changed();
    QPointer<TermTranslationSectionModel> self(this);
    try {
        auto ask = termContentTranslatorPod().translate(record, kind);
        const std::optional<QString> answer = co_await ask;
        // self is tested first because isCurrent() is called on the model. A stale answer returns
        // without touching fetching_, which may by then belong to a newer fetch.
        if (!self || !self->isCurrent(generation)) co_return;
        if (!answer || answer->isEmpty()) {
            self->fetching_ = false;
            self->error_ = QStringLiteral("Failed to translate ") +
                           (kind == TermContentKind::example ? QStringLiteral("example") : QStringLiteral("definition"));
            emit self->changed();
            co_return;
        }
        // Saving comes before showing, so a failed save ends in the catch with translation_ still
        // empty. A record with kUnsavedRecordId is shown without being saved.
        if (record->id != kUnsavedRecordId) {
            auto save = termContentTranslatorPod().save(*record);
            co_await save;
            if (!self || !self->isCurrent(generation)) co_return;
        }
        self->fetching_ = false;
        self->translation_ = *answer;
        self->shown_ = true;
        emit self->changed();
    } catch (const std::exception& e) {
        if (!self || !self->isCurrent(generation)) co_return;
        self->fetching_ = false;
        self->error_ = QStringLiteral("Translation error: ") + QString::fromUtf8(e.what());
        emit self->changed();
    }
}

// ---- TermRelatedChipModel -----------------------------------------------------------------

TermRelatedChipModel::TermRelatedChipModel(QObject* parent) : QObject(parent) {
    connect(&speech_, &SpeechStateWatch::stateChanged, this, &TermRelatedChipModel::stateChanged);
}

// The new text must reach speech_ before watchTranslation(), which builds its key from it.
void TermRelatedChipModel::setText(const QString& v) {
    if (v == speech_.text()) return;
    speech_.setText(v);
    watchTranslation();
    emit inputsChanged();
    emit stateChanged();
}

void TermRelatedChipModel::setLocale(const QString& v) {
    if (v == speech_.locale()) return;
    speech_.setLocale(v);
    emit inputsChanged();
    emit stateChanged();
}

void TermRelatedChipModel::setSourceLanguageCode(const QString& v) {
    if (v == source_) return;
    source_ = v;
    watchTranslation();
    emit inputsChanged();
}

void TermRelatedChipModel::setTranslationLanguageCode(const QString& v) {
    if (v == target_) return;
    target_ = v;
    watchTranslation();
    emit inputsChanged();
}

QString TermRelatedChipModel::label() const { return StringExt::capitalizeFirstLetter(speech_.text()); }

// All three parts are needed after trimming: "en", " run " and "de" give a key with "run", while a
// blank target gives nullopt and so no lookup.
std::optional<RelatedTranslationKey> TermRelatedChipModel::translationKey() const {
    RelatedTranslationKey k{source_.trimmed(), speech_.text().trimmed(), target_.trimmed()};
    if (k.sourceLanguageCode.isEmpty() || k.text.isEmpty() || k.translationLanguageCode.isEmpty()) return std::nullopt;
    return k;
}

// Drops the old entry first, so a chip with changed inputs hears no more from it. requested_ stays
// set after the first tap, so new text is looked up without another. Listening starts before the
// lookup to catch its changes.
void TermRelatedChipModel::watchTranslation() {
    subscription_.reset();
    if (!requested_) return;
    const auto key = translationKey();
    if (!key) return;
    subscription_ = termRelatedTranslationProvider.listen(*key, [self = QPointer(this)] {
        if (self) emit self->stateChanged();
    });
    (void)termRelatedTranslationProvider(*key);  // starts the lookup when none is known
}

// isCreated() is tested first because calling the provider would start a lookup, which reading a
// property must not do. translation() and failed() keep the same order.
bool TermRelatedChipModel::translating() const {
    const auto key = translationKey();
    return requested_ && key && termRelatedTranslationProvider.isCreated(*key) &&
           termRelatedTranslationProvider(*key).loading;
}

QString TermRelatedChipModel::translation() const {
    const auto key = translationKey();
    if (!requested_ || !key || !termRelatedTranslationProvider.isCreated(*key)) return {};
    const auto v = termRelatedTranslationProvider(*key);
    return v.loading || v.hasError() ? QString() : StringExt::capitalizeFirstLetter(v.valueOr({}));
}

bool TermRelatedChipModel::failed() const {
    const auto key = translationKey();
    return requested_ && key && termRelatedTranslationProvider.isCreated(*key) &&
           termRelatedTranslationProvider(*key).hasError();
}

// The first tap asks for the translation, a later one after a failure invalidates the entry for a
// new try. Speaking does not depend on a key, so a chip without language codes can still be heard.
void TermRelatedChipModel::tap() {
    if (const auto key = translationKey()) {
        if (!requested_) {
            requested_ = true;
            watchTranslation();
        } else if (failed()) {
            termRelatedTranslationProvider.invalidate(*key);
        }
        emit stateChanged();
    }
    if (speech_.canSpeak()) speech_.speak();
}

}  // namespace tavirol
