#pragma once
// The sheets of the deck editor: where new words come from (typed, or picked from one of
// the user's lists), and the three sheets that send: the create and update results (with a
// retry of the same body and the way back to the editor with the draft) and the delete
// confirmation.
#include "features/public_deck/public_deck_providers.h"
#include "shared/helpers/form_control.h"
#include "shared/models/word_list.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// Runs the words-source sheet and the sheet it leads to; the chosen terms as maps
// ("text", "translation", "example", "english"), empty when the user left.
QCoro::Task<QVariantList> runPublicDeckWordsChain();
// The pick-from-group sheet over one list's terms; the chosen terms as maps, in the order of
// choosing, empty when the user left.
QCoro::Task<QVariantList> openPublicDeckPickFromGroup(QString listName, std::vector<WordIsar> terms);

// The result sheets. Each ends when its sheet closes.
QCoro::Task<void> openCreatePublicDeckResult(CreatePublicDeckModel model);
QCoro::Task<void> openUpdatePublicDeckResult(UpdatePublicDeckModel model);
// True when the deck was deleted.
QCoro::Task<bool> openDeletePublicDeckConfirmation(QString deckId);

// The create or update result sheet: sends once when it starts, and again on retry.
class PublicDeckResultModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isUpdate READ isUpdate CONSTANT)
    // "loading", "error" or "done".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString deckName READ deckName NOTIFY changed)
    Q_PROPERTY(bool isShared READ isShared NOTIFY changed)
public:
    explicit PublicDeckResultModel(QObject* parent = nullptr);
    explicit PublicDeckResultModel(CreatePublicDeckModel model, QObject* parent = nullptr);
    explicit PublicDeckResultModel(UpdatePublicDeckModel model, QObject* parent = nullptr);

    bool isUpdate() const { return update_.has_value(); }
    QString status() const { return status_; }
    QString deckName() const;
    bool isShared() const { return isShared_; }
    const std::optional<PublicDeckAllInfoModel>& created() const { return created_; }

    QCoro::Task<void> send();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleShared();
    Q_INVOKABLE void share();
    // The visibility to set when the sheet closes, if it differs from the created deck's.
    std::optional<bool> visibilityChangeOnClose() const;
    // The draft for the editor ("deckId" query and the model as extra).
    QVariant draft() const;

signals:
    void changed();

private:
    std::optional<CreatePublicDeckModel> create_;
    std::optional<UpdatePublicDeckModel> update_;
    QString status_ = QStringLiteral("loading");
    std::optional<PublicDeckAllInfoModel> created_;
    bool isShared_ = false;
    bool sending_ = false;
};

class PublicDeckDeleteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    explicit PublicDeckDeleteModel(QObject* parent = nullptr) : QObject(parent) {}
    explicit PublicDeckDeleteModel(QString deckId, QObject* parent = nullptr) : QObject(parent), deckId_(std::move(deckId)) {}
    bool isLoading() const { return isLoading_; }
    bool failed() const { return failed_; }
    Q_INVOKABLE void confirm();
    QCoro::Task<bool> confirmAsync();
signals:
    void changed();
    void deleted();

private:
    QString deckId_;
    bool isLoading_ = false;
    bool failed_ = false;
};

// The list chooser: the user's lists of the current pair that hold terms ("All words"
// first when it holds any), each {id, name, count}.
class PublicDeckChooseGroupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading" or "data".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
public:
    explicit PublicDeckChooseGroupModel(QObject* parent = nullptr);
    QString status() const { return loaded_ ? QStringLiteral("data") : QStringLiteral("loading"); }
    QVariantList lists() const;
    // The terms of the list at `index` (the current deck for "All words").
    std::vector<WordIsar> termsOf(int index) const;
    QString nameOf(int index) const;
    void setLists(std::vector<WordList> lists);
signals:
    void changed();

private:
    std::vector<WordList> lists_;
    bool loaded_ = false;
};

// The word picker of one list: the chosen terms in the order of choosing.
class PublicDeckPickFromGroupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString listName READ listName CONSTANT)
    // {text, translation, example, english, chosen}.
    Q_PROPERTY(QVariantList terms READ terms NOTIFY changed)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY changed)
public:
    explicit PublicDeckPickFromGroupModel(QObject* parent = nullptr) : QObject(parent) {}
    PublicDeckPickFromGroupModel(QString listName, std::vector<WordIsar> terms, QObject* parent = nullptr);
    QString listName() const { return listName_; }
    QVariantList terms() const;
    int chosenCount() const { return static_cast<int>(chosen_.size()); }
    Q_INVOKABLE void toggle(int index);
    // Chooses every term, or none when every term is chosen.
    Q_INVOKABLE void toggleAll();
    // The chosen terms as maps, in the order of choosing.
    Q_INVOKABLE QVariantList chosenMaps() const;
signals:
    void changed();

private:
    QString listName_;
    std::vector<WordIsar> terms_;
    std::vector<int> chosen_;
};

// The typed-term sheet's form: "text" and "translation" required (not blank), "example" free.
class PublicDeckCreateTermModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* textControl READ textControl CONSTANT)
    Q_PROPERTY(QObject* translationControl READ translationControl CONSTANT)
    Q_PROPERTY(QObject* exampleControl READ exampleControl CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
public:
    explicit PublicDeckCreateTermModel(QObject* parent = nullptr);
    QObject* textControl() { return &text_; }
    QObject* translationControl() { return &translation_; }
    QObject* exampleControl() { return &example_; }
    bool canSave() const;
    // One map with the three values as typed.
    Q_INVOKABLE QVariantList result() const;
signals:
    void changed();

private:
    FormControl text_{QStringLiteral("text"), true};
    FormControl translation_{QStringLiteral("translation"), true};
    FormControl example_{QStringLiteral("example")};
};

}  // namespace tavirol
