#pragma once
// The editor of a legacy public deck (route "newPublicDeck"; query "deckId" edits that deck):
// the name (3-25 characters by length, sent as typed), the description (up to 100), in
// edit mode the visibility, and the ordered terms. Submitting closes the editor and opens the
// result sheet that sends the deck; a failed send offers the way back here with the draft
// (the route's extra), so nothing typed is lost.
#include "features/public_deck/public_deck_providers.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// One row of the editor: the term's texts and, for a stored term, its id.
struct PublicDeckDraftTerm {
    QString text, translation, example, english;
    std::optional<QString> id;
    bool operator==(const PublicDeckDraftTerm&) const = default;
};

// The terms that the word sheets hand over: maps with "text", "translation", "example",
// "english" (a missing or null key is "") and, for a stored term, "id".
std::vector<PublicDeckDraftTerm> draftTermsFromMaps(const QVariantList& maps);
QVariantMap draftTermMap(const PublicDeckDraftTerm& term);

class CreatePublicDeckViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deckId READ deckId WRITE setDeckId NOTIFY changed)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY changed)
    Q_PROPERTY(QVariant draft READ draft WRITE setDraft NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY changed)
    Q_PROPERTY(QVariantList terms READ terms NOTIFY changed)
    Q_PROPERTY(int termsCount READ termsCount NOTIFY changed)
    // "" or the message key of the name: "...nameIsRequired" or "...nameMinLength".
    Q_PROPERTY(QString nameErrorKey READ nameErrorKey NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
public:
    static constexpr int kNameMax = 25;
    static constexpr int kNameMin = 3;
    static constexpr int kDescriptionMax = 100;

    explicit CreatePublicDeckViewModel(QObject* parent = nullptr);

    QString deckId() const { return deckId_; }
    void setDeckId(const QString& id);
    bool isEditing() const { return !deckId_.isEmpty(); }
    // Restores a draft (a CreatePublicDeckModel or UpdatePublicDeckModel in a QVariant).
    void setDraft(const QVariant& draft);
    QVariant draft() const { return {}; }
    QString name() const { return name_; }
    QString description() const { return description_; }
    bool isPublic() const { return isPublic_; }
    QVariantList terms() const;
    int termsCount() const { return static_cast<int>(terms_.size()); }
    QString nameErrorKey() const;
    bool canSubmit() const { return ready() && name_.size() >= kNameMin && !terms_.empty(); }
    bool ready() const { return !isEditing() || filled_; }
    const std::vector<PublicDeckDraftTerm>& draftTerms() const { return terms_; }

    // Typing beyond the limits has no effect.
    Q_INVOKABLE void setName(const QString& name);
    Q_INVOKABLE void setDescription(const QString& description);
    Q_INVOKABLE void toggleIsPublic();
    Q_INVOKABLE void addWords(const QVariantList& maps);
    Q_INVOKABLE void removeTerm(int index);
    // Moves the term at `from` to the gap before `to` (positions before the move): it lands at
    // `to - 1` when `from < to`, else at `to`.
    Q_INVOKABLE void moveTerm(int from, int to);
    // Opens the words-source sheet and its chain; the chosen terms come back here.
    Q_INVOKABLE void openAddWords();
    Q_INVOKABLE void openDelete();
    Q_INVOKABLE void submit();

    // Fills the form from the stored deck and its terms (edit mode).
    QCoro::Task<void> fillForm();
    CreatePublicDeckModel createModel() const;
    // The update of the stored deck whose stored terms are `stored`.
    UpdatePublicDeckModel updateModel(const PublicDeckTermList& stored) const;
    QCoro::Task<void> submitAsync();

signals:
    void changed();

private:
    QString deckId_;
    QString name_;
    QString description_;
    bool isPublic_ = true;
    std::vector<PublicDeckDraftTerm> terms_;
    bool filled_ = false;
    bool restored_ = false;
    bool submitting_ = false;
    DevLogger log_{QStringLiteral("create_public_deck")};
};

}  // namespace tavirol
