#pragma once
// What the welcome screen needs of services built elsewhere, each behind a narrow
// interface whose provider builds the application's own implementation (tests replace it):
// - the profile the start action reads (the stored onboarding step) and the current pair;
// - the dictionary collections' warm-up of a language pair's words;
// - the interface-language policy: whether the language chip shows, and the one-time
//   choice of the interface language from the device language for a new user.
#include "base/di/pod.h"
#include "shared/models/language_pair.h"
#include "shared/models/profile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

namespace tavirol {

class WelcomeProfileSource {
public:
    virtual ~WelcomeProfileSource() = default;
    virtual Profile profile() const = 0;
    virtual LanguagePair currentLanguagePair() const = 0;
};

extern const Pod<WelcomeProfileSource> welcomeProfileSourcePod;

// The profile service's profile and pair.
class ProfileServiceWelcomeSource final : public WelcomeProfileSource {
public:
    Profile profile() const override;
    LanguagePair currentLanguagePair() const override;
};

class WordsWarmUp {
public:
    virtual ~WordsWarmUp() = default;
    // Starts loading the words of the locales; does not wait and never fails.
    virtual void warmUpWordsForLocales(std::vector<LocaleCode> locales) = 0;
};

extern const Pod<WordsWarmUp> wordsWarmUpPod;

// The collections' dictionaries of the locales, loaded in the background.
class CollectionWordsWarmUp final : public WordsWarmUp {
public:
    void warmUpWordsForLocales(std::vector<LocaleCode> locales) override;
};

class WelcomeLanguagePolicy {
public:
    virtual ~WelcomeLanguagePolicy() = default;
    virtual bool isEnabled() const = 0;
    // Never fails; `view` tells whether the screen that asked is still shown.
    virtual QCoro::Task<void> autoSelectForNewUser(QPointer<QObject> view) = 0;
};

extern const Pod<WelcomeLanguagePolicy> welcomeLanguagePolicyPod;

// The interface-language policy's chip switch and automatic choice.
class UiLanguageWelcomePolicy final : public WelcomeLanguagePolicy {
public:
    bool isEnabled() const override;
    QCoro::Task<void> autoSelectForNewUser(QPointer<QObject> view) override;
};

}  // namespace tavirol
