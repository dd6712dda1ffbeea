/*
 * Backs the form that edits a stored term: it loads the term by id, fills the fields, tells
 * whether the input differs from what is stored, and saves it. The loaded term stays in term_ as
 * the basis for both the comparison and the save, so neither succeeds before a load has found a
 * term with information. A successful save reloads the deck and then asks for the form to be
 * closed.
 */
#include "features/term_update/term_update_model.h"

#include "core/navigation/app_navigation.h"
#include "platform/toast_presenter.h"
#include "services/logger/logger_service.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/words_service.h"

#include <QPointer>

namespace tavirol {

TermUpdateModel::TermUpdateModel(QObject* parent) : QObject(parent), form_(new FormGroup(this)) {
    text_ = form_->add(QStringLiteral("text"), true);
    // The term itself is shown but cannot be edited; submit() does not read this field either.
    text_->setEnabled(false);
    translation_ = form_->add(QStringLiteral("translation"), true);
    example_ = form_->add(QStringLiteral("example"));
    definition_ = form_->add(QStringLiteral("definition"));
    // Done before the connection below, so filling in the empty start values does not emit
    // changed().
    for (auto* c : {text_, translation_, example_, definition_}) c->setValue(QStringLiteral(""));
    connect(form_, &FormGroup::valueChanged, this, &TermUpdateModel::changed);
}

void TermUpdateModel::setTermId(qint64 id) {
    if (id == termId_) return;
    termId_ = id;
    auto loading = load(id);
}

QCoro::Task<void> TermUpdateModel::load(qint64 id) {
    termId_ = id;
    QPointer<TermUpdateModel> self(this);
    std::optional<WordIsar> term;
    try {
        QCoro::Task<std::optional<WordIsar>> read = wordsServicePod().getTerm(id);
        term = co_await read;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("TermUpdate")).error(QStringLiteral("Loading the term failed"), e);
    }
    if (!self) co_return;
    if (term && term->information) {
        term_ = term;
        const auto& i = *term->information;
        text_->setValue(i.text);
        translation_->setValue(i.translation);
        example_->setValue(i.example);
        definition_->setValue(i.definition);
    }
    // Emitted after a failed read or a missing term too, so a view waiting for it is not stuck;
    // the fields then keep their earlier values.
    emit loaded();
    emit changed();
}

std::optional<TermInformation> TermUpdateModel::termInfo() const {
    if (!term_ || !term_->information) return std::nullopt;
    return *term_->information;
}

bool TermUpdateModel::isFormValid() const {
    // Case and outer blanks do not count as an edit: "Haus " against a stored "haus" is no change.
    const auto norm = [](const QString& s) { return s.trimmed().toLower(); };
    const QString translation = norm(form_->fieldValue(QStringLiteral("translation")));
    if (translation.isEmpty()) return false;
    const auto info = termInfo();
    if (!info) return false;  // nothing to store the edit in
    return translation != norm(info->translation) ||
           norm(form_->fieldValue(QStringLiteral("example"))) != norm(info->example) ||
           norm(form_->fieldValue(QStringLiteral("definition"))) != norm(info->definition);
}

QCoro::Task<bool> TermUpdateModel::submit() {
    auto info = termInfo();
    if (!info) co_return false;
    const QString example = form_->fieldValue(QStringLiteral("example"));
    const QString definition = form_->fieldValue(QStringLiteral("definition"));
    info->translation = form_->fieldValue(QStringLiteral("translation")).trimmed();
    // The stored translation belongs to the old example, so it is dropped when the text changes.
    // This comparison is exact, unlike the one in isFormValid. The definition follows the same
    // rule.
    if (info->example != example) {
        info->example = example;
        info->exampleTranslation.reset();
    }
    if (info->definition != definition) {
        info->definition = definition;
        info->definitionTranslation.reset();
    }
    QPointer<TermUpdateModel> self(this);
    bool ok = false;
    try {
        QCoro::Task<std::int64_t> store = termInformationServicePod().save(*info);
        co_await store;
        QCoro::Task<void> reload = wordsServicePod().reloadDeck();
        co_await reload;
        // Reached only when both the save and the deck reload went through.
        ok = true;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("TermUpdate")).error(QStringLiteral("Saving the edited term failed"), e);
        toastPresenterPod().showTranslatedErrorToast(AppError::kUnknownKey);
    }
    // The model may have been destroyed during the waits; the caller still gets the result.
    if (ok && self) emit self->closeRequested();
    co_return ok;
}

void TermUpdateModel::save() { auto running = submit(); }

}  // namespace tavirol
