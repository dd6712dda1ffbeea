#pragma once
// What the tests of a user's own deck pages and sheets start from: user "u1" signed in with
// an en-US → es-ES course over the real database, two of its terms (gato, perro), English
// texts, and fakes for speech, settings, remote configuration, deck pushes, short links and
// the clipboard. A test's SetUp may store more terms, then loads the deck with `loadDeck()`.
#include "../../shared/term_store_test_base.h"
#include "core/navigation/app_navigation.h"
#include "features/shared_list/deck_creator.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/word_lists_service.h"
#include "support/fake_key_value_store.h"
#include "support/fake_remote_config_source.h"
#include "support/fake_share_sheet.h"
#include "support/fake_short_links.h"
#include "support/fake_text_to_speech.h"

namespace tavirol::test {

class OwnDeckNoPush final : public DeckSyncPush {
public:
    QCoro::Task<void> push() override { co_return; }
};

class OwnDeckTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        textToSpeechPod.overrideWith(std::make_shared<FakeTextToSpeech>());
        keyValueStorePod.overrideWith(std::make_shared<FakeKeyValueStore>());
        uiTranslatorPod.overrideWith(i18nServicePod.get());  // English texts, as the host binds them
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        deckSyncPushPod.overrideWith(std::make_shared<OwnDeckNoPush>());
        links = std::make_shared<FakeShortLinks>();
        shortLinkServicePod.overrideWith(links);
        clipboard = std::make_shared<FakeClipboard>();
        clipboardPod.overrideWith(clipboard);
        course = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        p.currentLearningCourseKey = course.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        gato = storeTerm(course, "gato", "cat");
        perro = storeTerm(course, "perro", "dog");
    }
    void loadDeck() { runTask(wordsServicePod().loadDeckForCourse(course, true)); }
    void TearDown() override {
        myOwnListsProvider.overrideWith(nullptr);
        TermStoreTest::TearDown();
    }
    // A stored list of the user with these terms, known to the backend under `syncId`.
    WordList storeDeck(const QString& name, const std::vector<WordIsar>& terms, const QString& syncId = {}) {
        WordList list = WordList::create(name, {.course = course, .languagePair = course.languagePair(),
                                                .source = WordListSource::createdByUser});
        list.words = terms;
        if (!syncId.isEmpty()) {
            list.syncId = syncId;
            list.remoteId = 7;
        }
        db().writeTxn([&] { WordListLinks::putWithLinks(db(), list); });
        return list;
    }
    QString tr(const char* key, const QStringList& args = {}) { return i18nServicePod().translate(QString::fromLatin1(key), args); }

    std::shared_ptr<FakeRemoteConfigSource> remote;
    std::shared_ptr<FakeShortLinks> links;
    std::shared_ptr<FakeClipboard> clipboard;
    LearningCourse course;
    WordIsar gato, perro;
};

}  // namespace tavirol::test
