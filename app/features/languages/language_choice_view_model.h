#pragma once
// The two steps of adding a language pair. LanguagesOriginViewModel shows the whole
// catalogue of the interface locale and, once a language is chosen, goes on to the second
// step with its full code. LanguagesTranslationViewModel shows the catalogue without the
// learned language; choosing offers to switch the interface language, and finishing adds
// the pair (or, when the user has it, asks before making it current) and goes home.
#include "features/languages/languages_list_model.h"
#include "services/logger/logger_service.h"
#include "shared/models/language_pair.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace tavirol {

class FamilySubscription;

class LanguageChoiceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the two language screens")
    Q_PROPERTY(tavirol::LanguagesListModel* list READ list CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY choiceChanged)
public:
    explicit LanguageChoiceViewModel(QObject* parent = nullptr);
    ~LanguageChoiceViewModel() override;

    LanguagesListModel* list() { return &list_; }
    bool loading() const { return loading_; }
    bool hasChoice() const { return list_.selected().has_value(); }
    // "common.actions.next" with only its first letter in upper case.
    Q_INVOKABLE QString nextLabel() const;

signals:
    void loadingChanged();
    void choiceChanged();

protected:
    // Watches the catalogue of the current interface locale.
    void watchCatalogue();
    virtual std::vector<LearningLanguage> shown(const std::vector<LearningLanguage>& catalogue) const { return catalogue; }
    virtual void chosen(const LearningLanguage&) {}
    DevLogger log_{QStringLiteral("languages")};

private:
    void refresh();
    LanguagesListModel list_;
    bool loading_ = true;
    QString uiLocale_;
    std::unique_ptr<FamilySubscription> subscription_;
};

class LanguagesOriginViewModel : public tavirol::LanguageChoiceViewModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit LanguagesOriginViewModel(QObject* parent = nullptr);
    // Opens the second step with the chosen language's full code.
    Q_INVOKABLE void next();
};

class LanguagesTranslationViewModel : public tavirol::LanguageChoiceViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The full code of the learned language, from the route.
    Q_PROPERTY(QString origin READ origin WRITE setOrigin NOTIFY originChanged)
public:
    explicit LanguagesTranslationViewModel(QObject* parent = nullptr);
    QString origin() const { return origin_; }
    void setOrigin(const QString& origin);
    // The footer button: the pair exists -> ask; otherwise add it and go home.
    Q_INVOKABLE void next();

signals:
    void originChanged();

protected:
    std::vector<LearningLanguage> shown(const std::vector<LearningLanguage>& catalogue) const override;
    void chosen(const LearningLanguage& language) override;

private:
    QCoro::Task<void> confirmExisting(LanguagePair pair);
    QString origin_;
};

}  // namespace tavirol
