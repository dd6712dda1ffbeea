#pragma once
// Editing a saved term's translation, example and definition (its dictionary details).
// The term's text is shown and cannot be changed.
#include "shared/helpers/form_control.h"
#include "shared/models/word_isar.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

class TermUpdateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int termId READ termIdProperty WRITE setTermIdProperty NOTIFY loaded)
    // The four FormControls, for fields that bind to them.
    Q_PROPERTY(QObject* textField READ textControl CONSTANT)
    Q_PROPERTY(QObject* translationField READ translationControl CONSTANT)
    Q_PROPERTY(QObject* exampleField READ exampleControl CONSTANT)
    Q_PROPERTY(QObject* definitionField READ definitionControl CONSTANT)
    Q_PROPERTY(bool formValid READ isFormValid NOTIFY changed)
public:
    explicit TermUpdateModel(QObject* parent = nullptr);

    qint64 termId() const { return termId_; }
    int termIdProperty() const { return static_cast<int>(termId_); }
    void setTermIdProperty(int id) { setTermId(id); }
    void setTermId(qint64 id);
    QCoro::Task<void> load(qint64 id);

    FormControl* textControl() const { return text_; }
    FormControl* translationControl() const { return translation_; }
    FormControl* exampleControl() const { return example_; }
    FormControl* definitionControl() const { return definition_; }
    std::optional<TermInformation> termInfo() const;

    // A translation, and a change of it, the example or the definition beyond letter case
    // and surrounding blanks. Without dictionary details there is nothing to save.
    bool isFormValid() const;
    // Stores the edit (the translation trimmed; a changed example or definition drops its
    // translation), reloads the deck, and closes the screen. A failure is logged and shown
    // as "common.errors.unknown"; the screen stays.
    QCoro::Task<bool> submit();
    Q_INVOKABLE void save();

signals:
    void loaded();
    void changed();
    void closeRequested();

private:
    FormGroup* form_;
    FormControl* text_;
    FormControl* translation_;
    FormControl* example_;
    FormControl* definition_;
    qint64 termId_ = 0;
    std::optional<WordIsar> term_;
};

}  // namespace tavirol
