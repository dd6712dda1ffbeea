#pragma once
// The offer to switch the interface language when the user picks a course translated into
// another offered language. One offer at a time in the whole process.
#include "features/ui_language/ui_language_policy.h"

namespace tavirol {

class UiLanguageOfferSheet {
public:
    virtual ~UiLanguageOfferSheet() = default;

    // Opens the offer for the proposed locale when the policy has one; the language
    // switched to, or none (no offer, kept, dismissed, view gone, another offer open).
    // A failure clears the open mark and reaches the caller.
    QCoro::Task<std::optional<UiLanguage>> offerSwitchTo(ViewContext view, UiLocale proposed);
    bool isOfferOpen() const { return open_; }

    // Shows the sheet ("uiLanguageOffer"); true only when the user chose to switch.
    virtual QCoro::Task<bool> open(ViewContext view, UiLanguage current, UiLanguage proposed);

private:
    bool open_ = false;
};

extern const Pod<UiLanguageOfferSheet> uiLanguageOfferSheetPod;

// The select sound of the language choices: silent until sound effects are played.
class SelectSound {
public:
    virtual ~SelectSound() = default;
    virtual void play() {}
};
extern const Pod<SelectSound> selectSoundPod;

}  // namespace tavirol
