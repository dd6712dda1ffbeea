// The shared-list preview with its real provider over the loopback backend: the "opened"
// events, the reader's translation code, links switched off, the problems and the retry, the
// report's outcomes, and the sense details' failure with its refresh.
#include "../../shared/term_store_test_base.h"
#include "features/explore/explore_sense_details.h"
#include "features/shared_list/report_deck.h"
#include "features/shared_list/shared_list_preview.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/repositories/user_preference_repository.h"
#include "shared/services/collections/collection_notifier.h"
#include "support/empty_dictionary_words_source.h"
#include "support/fake_remote_config_source.h"
#include "support/screen_harness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Runs the preview and report models against scripted answers of a loopback backend and checks
// what the learner sees and what was asked. A test scripts the answer for the one list path, opens
// a preview through openOnce(), waits for its status to leave loading, then compares statuses,
// toasts and the recorded requests. Scripts, recorded requests and toasts are shared state of the
// fixture, so cases replace or clear them before the part they measure. The last test works
// differently: it loads the sense details sheet in a screen harness and clicks its refresh.
const std::string kList = "/api/v1/public/shared-lists/deck2345";

class SharedListPreviewViewModelTest : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        remote = std::make_shared<FakeRemoteConfigSource>();
        remoteConfigSourcePod.overrideWith(remote);
        dictionaryWordsSourcePod.overrideWith(std::make_shared<EmptyDictionaryWordsSource>());
        course = storeCourse("en-US_es-ES", "u1");
        UserPreference p{QStringLiteral("u1")};
        // The preference naming the current course is stored before the sign-in is handled below,
        // so that the profile finds the course when it loads the user.
        p.currentLearningCourseKey = course.normalizedLanguagePair;
        UserPreferenceRepository prefs;
        run(prefs.updateUserPreferences(p));
        run(profile().handleUserChange(SignedInUser{.uid = "u1", .idTokens = identity}));
        // Opening another learner's list posts an event, so every test starts with an answer ready
        // for it.
        backend.script("POST", kList + "/events", ScriptedAnswer::json(Json::object()));
    }
    // Makes the course of the key the current one (storing it first when it is new).
    void useCourse(const char* key) {
        const LanguagePair pair = LanguagePair::fromString(QString::fromLatin1(key));
        // SetUp() already made en-US_es-ES current, so asking for it again changes nothing and
        // course keeps its stored value.
        if (currentLanguagePairProvider().value() == pair) return;
        course = run(profile().setCurrentLanguagePair(pair));
    }
    static Json list(bool own) {
        // The JSON library reads a braced list of string-led pairs as an object. The words
        // therefore go through Json::array, which keeps them an array holding one object, in step
        // with a word_count of 1.
        return Json{{"enabled", true},
                    {"list",
                     {{"code", "deck2345"},
                      {"title", "Kitchen words"},
                      {"is_own", own},
                      {"learning_language_code", "en"},
                      {"translation_language_code", "es"},
                      {"word_count", 1},
                      {"words", Json::array({{{"text", "kettle"}, {"translation", "hervidor"}}})}}}};
    }
    // Opens a preview of the code, waits until it has loaded and closes it again.
    std::string openOnce(std::unique_ptr<SharedListPreviewViewModel>& preview) {
        // The model goes to the caller through the reference and stays open until the caller
        // resets it or leaves its scope. Tests rely on this to inspect or retry it afterwards.
        preview = std::make_unique<SharedListPreviewViewModel>();
        preview->setCode(QStringLiteral("deck2345"));
        // A timeout returns a text that matches no status, so the caller's ASSERT_EQ fails and
        // prints the reason.
        if (!waitUntil([&] { return preview->status() != "loading"; }, 20000)) return "still loading";
        return preview->status().toStdString();
    }
    int requests(const std::string& method, const std::string& path) const {
        int n = 0;
        // Each comparison adds 0 or 1, and the path must match exactly: a POST to the events path
        // is not counted for the list path.
        for (const auto& r : backend.requests()) n += r.method == method && r.path == path;
        return n;
    }
    // Toasts are compared with translated text, whereas problemTitle() is compared with the bare
    // key.
    static QString t(const char* key) { return i18nServicePod().translate(QString::fromLatin1(key)); }

    // Kept so that a test can change a remote value after SetUp() has installed the source.
    std::shared_ptr<FakeRemoteConfigSource> remote;
    LearningCourse course;
};

TEST_F(SharedListPreviewViewModelTest, OpenedIsRecordedOncePerOpeningOfAnotherLearnersList) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own list" : "another learner's list");
        backend.clearRequests();
        backend.script("GET", kList, ScriptedAnswer::json(list(own)));
        for (int opening = 0; opening < 3; ++opening) {
            std::unique_ptr<SharedListPreviewViewModel> preview;
            ASSERT_EQ(openOnce(preview), "list");
            // If the old model lived on, openings could share one fetched list and the GET count
            // would stay below 3.
            preview.reset();
            // the closed sheet lets go of its list, so the next opening fetches it again
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(requests("GET", kList), 3);
        // The event can arrive after the status has turned to list, so the third POST is awaited
        // before the exact count is checked.
        if (!own) ASSERT_TRUE(waitUntil([&] { return requests("POST", kList + "/events") == 3; }, 20000));
        EXPECT_EQ(requests("POST", kList + "/events"), own ? 0 : 3);
        for (const auto& r : backend.requests())
            if (r.method == "POST") EXPECT_EQ(Json::parse(r.body).value("type", ""), "opened");
    }
}

TEST_F(SharedListPreviewViewModelTest, TheListIsAskedInTheReadersTranslationLanguage) {
    // The reader's language is the second half of the course key and is sent without its region:
    // en-US_pt-BR asks with pt.
    const std::pair<const char*, const char*> cases[] = {{"en-US_es-ES", "es"}, {"en-US_pt-BR", "pt"}, {"en-US_he-IL", "he"}};
    backend.script("GET", kList, ScriptedAnswer::json(list(false)));
    for (const auto& [courseKey, code] : cases) {
        SCOPED_TRACE(courseKey);
        useCourse(courseKey);
        // Cleared after the course switch, so that requests made by switching are not examined.
        backend.clearRequests();
        std::unique_ptr<SharedListPreviewViewModel> preview;
        ASSERT_EQ(openOnce(preview), "list");
        // Without this flag the loop would pass silently when no GET for the list was made.
        bool asked = false;
        for (const auto& r : backend.requests())
            if (r.method == "GET" && r.path == kList) {
                asked = true;
                EXPECT_EQ(r.queryValue("translation_language_code").value_or(""), code);
            }
        EXPECT_TRUE(asked);
    }
}

TEST_F(SharedListPreviewViewModelTest, LinksSwitchedOffShowATipAndAskNothing) {
    remote->values["shared_lists"] = "off";
    backend.clearRequests();
    openSharedListPreview(QStringLiteral("deck2345"));
    EXPECT_EQ(toasts->infos, QStringList{t("shared_list.preview.unavailable")});
    // This counts requests to any path, so neither the list nor an event may be asked for.
    EXPECT_EQ(backend.requestCount(), 0u);
}

// Paused shared lists and a failing server are problems of their own; a retry keeps the
// problem on screen until the new answer replaces it.
TEST_F(SharedListPreviewViewModelTest, PausedAndFailingAnswersAndTheRetry) {
    // A paused answer is ordinary JSON with enabled set to false and no list. Of the three
    // problems only the 500 offers a retry.
    const struct {
        const char* what;
        ScriptedAnswer answer;
        const char* title;
        bool retry;
    } cases[] = {
        {"paused", ScriptedAnswer::json({{"enabled", false}}), "shared_list.share.paused", false},
        {"gone", ScriptedAnswer::text("gone", 404), "shared_list.preview.not_found_title", false},
        {"server error", ScriptedAnswer::text("down", 500), "shared_list.preview.error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend.script("GET", kList, c.answer);
        std::unique_ptr<SharedListPreviewViewModel> preview;
        ASSERT_EQ(openOnce(preview), "problem");
        EXPECT_EQ(preview->problemTitle(), c.title);
        EXPECT_EQ(preview->canRetry(), c.retry);
    }
    backend.script("GET", kList, ScriptedAnswer::text("down", 500));
    std::unique_ptr<SharedListPreviewViewModel> preview;
    ASSERT_EQ(openOnce(preview), "problem");
    // The delayed answer leaves a gap after retry() in which the old problem can be observed. It
    // must be scripted before the retry, or the retry would meet the 500 again.
    backend.script("GET", kList, ScriptedAnswer::slow(300, list(false)));
    // Drops the failed opening's GET, so the counts below belong to the retry alone.
    backend.clearRequests();
    preview->retry();
    EXPECT_EQ(preview->status(), "problem") << "the problem stays until the answer";
    ASSERT_TRUE(waitUntil([&] { return preview->status() == "list"; }, 20000));
    EXPECT_EQ(requests("GET", kList), 1);
    ASSERT_TRUE(waitUntil([&] { return requests("POST", kList + "/events") == 1; }, 20000)) << "a retry records again";
}

TEST_F(SharedListPreviewViewModelTest, AReportSentOrOfAListThatIsGone) {
    // Both outcomes close the sheet. They differ in the kind of toast and in the preview, which
    // keeps its list after a sent report and turns to a problem after a 404.
    const struct {
        const char* what;
        ScriptedAnswer answer;
        QStringList successes, infos;
        const char* previewAfter;
    } cases[] = {
        {"sent", ScriptedAnswer::json(Json::object()), {t("shared_list.report.sent")}, {}, "list"},
        {"gone", ScriptedAnswer::text("gone", 404), {}, {t("shared_list.preview.not_found_title")}, "problem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Toasts pile up across cases, and the checks below compare whole lists.
        toasts->successes.clear();
        toasts->infos.clear();
        backend.script("GET", kList, ScriptedAnswer::json(list(false)));
        // This preview stays open while the report is sent, because the last checks watch how it
        // reacts.
        std::unique_ptr<SharedListPreviewViewModel> preview;
        ASSERT_EQ(openOnce(preview), "list");
        // The server forgets the list as the report reaches it.
        if (std::string(c.what) == "gone") backend.script("GET", kList, ScriptedAnswer::text("gone", 404));
        backend.script("POST", kList + "/reports", c.answer);
        ReportDeckViewModel report;
        report.setProperty("code", QStringLiteral("deck2345"));
        report.setProperty("previewCode", QStringLiteral("deck2345"));
        // The spy is attached before send(), so the close signal cannot be missed.
        QSignalSpy closed(&report, &ReportDeckViewModel::closeRequested);
        report.setReason(1);
        // Three blanks count as no details: the body must equal an object with only the reason,
        // where reason 1 is sent as spam.
        report.setDetails(QStringLiteral("   "));
        report.send();
        ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }, 20000));
        EXPECT_TRUE(report.sending()) << "the sheet closes; nothing can be sent again";
        EXPECT_EQ(toasts->successes, c.successes);
        EXPECT_EQ(toasts->infos, c.infos);
        EXPECT_TRUE(toasts->errors.isEmpty());
        for (const auto& r : backend.requests())
            if (r.path == kList + "/reports") EXPECT_EQ(Json::parse(r.body), (Json{{"reason", "spam"}})) << "blank details are left out";
        // After a 404 the preview changes only once its list has been asked for again, hence the
        // wait. After a sent report it already shows the list.
        ASSERT_TRUE(waitUntil([&] { return preview->status() == QLatin1String(c.previewAfter); }, 20000));
        if (std::string(c.what) == "gone") EXPECT_EQ(preview->problemTitle(), "shared_list.preview.not_found_title");
    }
}

// Details the dictionary cannot give show the error state; its refresh asks again.
TEST_F(SharedListPreviewViewModelTest, SenseDetailsThatFailOfferARefresh) {
    ExploreSenseDetailsViewModel details;
    ExploreCollectionWordViewData word;
    word.senseId = 4242;
    word.text = QStringLiteral("kettle");
    word.translation = QStringLiteral("hervidor");
    details.start(word, course.languagePair(), 4242, {});
    // Declared after the model, so the harness is destroyed first and the sheet never outlives the
    // model it shows.
    ScreenHarness h;
    ASSERT_TRUE(h.loadModuleFile(QStringLiteral("features/explore/ExploreSenseDetailsSheet.qml"),
                                 {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&details))}}))
        << h.lastErrors().toStdString();
    ASSERT_TRUE(h.waitFor([&] { return details.state() == "failed"; }));
    // The model can fail before the sheet has built its error item, so the item is awaited
    // separately.
    ASSERT_TRUE(h.waitFor([&] { return h.find(QStringLiteral("senseDetailsError")) != nullptr; }));
    const auto asked = backend.requestCount();
    EXPECT_GT(asked, 0u);
    QStringList seen;
    // Connected only after the first failure, so seen holds just the states the refresh brings.
    QObject::connect(&details, &ExploreSenseDetailsViewModel::changed, [&] { seen << details.state(); });
    ASSERT_TRUE(h.click(QStringLiteral("emptyStateRefresh")));
    // The state is still failed right after the click. Requiring two changes as well proves that
    // it went through loading and failed anew.
    ASSERT_TRUE(h.waitFor([&] { return details.state() == "failed" && seen.size() >= 2; }));
    EXPECT_EQ(seen.front(), "loading");
    EXPECT_GT(backend.requestCount(), asked) << "the refresh asked the dictionary again";
    EXPECT_TRUE(h.qmlWarnings().isEmpty()) << h.qmlWarnings().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tavirol::test
