#pragma once
// WelcomeViewModel: the welcome screen's state and its start action. The screen plays the
// seven story pages and offers the start (an anonymous account and onboarding) and the
// way to sign in. The pages are rebuilt in the new language when the interface locale
// changes and go on at the page that showed.
//
// The start action decides by who is signed in and whether the profile holds an
// onboarding step:
//   account, no step    -> warm up the pair's words; stay
//   account, step       -> resume onboarding
//   nobody, step        -> anonymous sign-in (refused: back to welcome), user document,
//                          resume onboarding
//   anonymous, step     -> resume onboarding
//   nobody, no step     -> anonymous sign-in (refused: stop), user document, warm-up,
//                          start onboarding
//   anonymous, no step  -> warm up; home
// A new user's first onboarding page is pushed right after the sign-in returns, before
// anything else waits, so the redirect of a signed-in user away from "welcome" finds the
// onboarding page on top. A second press while the action runs does nothing; a failure
// clears busy and goes to the global error handler.
#include "features/welcome/story_controller.h"
#include "features/welcome/story_data.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

class WelcomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool showLanguageChip READ showLanguageChip NOTIFY showLanguageChipChanged)
    Q_PROPERTY(int currentStoryIndex READ currentStoryIndex NOTIFY currentStoryIndexChanged)
    Q_PROPERTY(QVariantList storyPages READ storyPages NOTIFY storyPagesChanged)
    Q_PROPERTY(int pagesBuildIndex READ pagesBuildIndex NOTIFY storyPagesChanged)
    Q_PROPERTY(tavirol::StoryController* controller READ controller CONSTANT)
    Q_PROPERTY(bool compact READ compact CONSTANT)
    Q_PROPERTY(QVariantList fadeOpacities READ fadeOpacities CONSTANT)
public:
    explicit WelcomeViewModel(QObject* parent = nullptr);
    ~WelcomeViewModel() override;

    bool busy() const { return busy_; }
    bool showLanguageChip() const { return showLanguageChip_; }
    int currentStoryIndex() const { return currentIndex_; }
    QVariantList storyPages() const;
    const std::vector<StoryData>& pages() const { return pages_; }
    // The current index when the pages were last built (the items' keys carry it).
    int pagesBuildIndex() const { return buildIndex_; }
    StoryController* controller() { return &controller_; }
    bool compact() const { return compact_; }
    QVariantList fadeOpacities() const;
    std::optional<QString> lastLocale() const { return lastLocale_; }

    // The start button (the action runs on; its failure goes to the global error handler).
    Q_INVOKABLE void start();
    // The start action itself; rethrows a failure after clearing busy.
    QCoro::Task<void> handleSubmitPressed();
    Q_INVOKABLE void openSignIn();
    // The story player's visibility went above the threshold.
    Q_INVOKABLE void storyVisible();
    // The first frame is drawn: let the interface-language policy choose once.
    Q_INVOKABLE void firstFrameDrawn();
    Q_INVOKABLE QString itemKey(int position) const;
    Q_INVOKABLE double fadeHeight(double screenHeight) const;
    Q_INVOKABLE double bottomReserve(double bottomInset) const;
    // Builds the pages again when the interface locale is not the one they were built for.
    void rebuildPagesIfLocaleChanged();

signals:
    void busyChanged();
    void showLanguageChipChanged();
    void currentStoryIndexChanged();
    void storyPagesChanged();

private:
    void setBusy(bool busy);
    void setShowLanguageChip(bool show);
    QString currentLocale() const;

    StoryController controller_;
    std::vector<StoryData> pages_;
    std::optional<QString> lastLocale_;
    int currentIndex_ = 0;
    int buildIndex_ = 0;
    bool busy_ = false;
    bool showLanguageChip_ = false;
    bool compact_ = false;
    bool firstFrameSeen_ = false;
};

}  // namespace tavirol
