// The shared empty state: its refresh button waits while the catalogue loads, reloads the
// catalogue and the dictionaries itself, or hands the tap to the page's own refresh.
#include "api/dictionary_collections/dictionary_collections_api.h"
#include "services/i18n/i18n_service.h"
#include "shared/services/collections/collection_notifier.h"
#include "shared/services/shared_run.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tavirol::test {
namespace {

// Keeps catalogue requests open for as long as a test needs: getCatalog notes the language, then
// waits on the gate until the test calls gate->finish(nullptr). The loading state therefore cannot
// pass before it has been checked.
class HeldCatalogApi final : public DictionaryCollectionsApi {
public:
    HeldCatalogApi() : DictionaryCollectionsApi(nullptr) {}
    QCoro::Task<CollectionCatalogResponse> getCatalog(QString languageCode, std::optional<QString>) override {
        // Noted before the wait, so a request can be counted while it is still open.
        requests << languageCode;
        // A local of the coroutine, so what is awaited lives in its frame until the wait ends.
        auto open = gate->settle();
        co_await open;
        co_return CollectionCatalogResponse{};
    }
    QStringList requests;
    std::shared_ptr<SharedRun> gate = std::make_shared<SharedRun>();
};

// Gives no recent collections and drops those added, so nothing carries over from one test to the
// next.
class NoRecentCollections final : public RecentCollectionsStore {
public:
    std::vector<QString> recentCollections() const override { return {}; }
    void addCollectionIdToRecent(QString) override {}
};

class AppEmptyStateScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        loadClosedLoopbackEnvironment();
        uiTranslatorPod.overrideWith(i18nServicePod.get());
        dictionaryCollectionsApiPod.overrideWith(api);
        recentCollectionsStorePod.overrideWith(std::make_shared<NoRecentCollections>());
        // A new notifier for each test: a loading state left by an earlier one would keep the
        // button disabled from the start.
        collectionProvider.overrideWith(std::make_shared<CollectionNotifier>());
    }
    // Writes ownRefresh into the QML source as a literal. A load error is reported here with its
    // text, and the false result lets the caller's ASSERT_TRUE end the test.
    bool open(ScreenHarness& h, bool ownRefresh) {
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Tavirol\nAppEmptyState { width: 390; title: \"Nothing\"; "
                                                 "subtitle: \"here\"; ownRefresh: ") +
                               (ownRefresh ? "true" : "false") + " }";
        if (h.loadQml(qml)) return true;
        ADD_FAILURE() << h.lastErrors().toStdString();
        return false;
    }
    // Call only after open() gave true, as the found item is used directly.
    bool buttonEnabled(ScreenHarness& h) { return h.find("emptyStateRefresh")->property("enabled").toBool(); }
    std::shared_ptr<HeldCatalogApi> api = std::make_shared<HeldCatalogApi>();
};

TEST_F(AppEmptyStateScreenTest, WithoutARefreshOfItsOwnItReloadsTheCatalogueAndWaitsForIt) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, false));
    QSignalSpy own(h.root(), SIGNAL(refreshRequested()));
    EXPECT_TRUE(buttonEnabled(h));
    ASSERT_TRUE(h.click("emptyStateRefresh"));
    // The closed gate keeps the request open, so the button stays disabled through the checks and
    // the picture below.
    ASSERT_TRUE(h.waitFor([&] { return !buttonEnabled(h); }));
    EXPECT_EQ(api->requests.size(), 1);
    EXPECT_EQ(collectionProvider().catalogState(), DictionaryLoadingState::loading);
    h.waitForAnimations();
    h.savePng("app_empty_state_refreshing");
    api->gate->finish(nullptr);
    ASSERT_TRUE(h.waitFor([&] { return buttonEnabled(h); }));
    EXPECT_TRUE(own.isEmpty());
}

TEST_F(AppEmptyStateScreenTest, APagesOwnRefreshTakesTheTapButStillWaitsForTheCatalogue) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, true));
    QSignalSpy own(h.root(), SIGNAL(refreshRequested()));
    ASSERT_TRUE(h.click("emptyStateRefresh"));
    // One signal and no request: with ownRefresh set, the tap itself starts no reload.
    EXPECT_EQ(own.size(), 1);
    EXPECT_TRUE(api->requests.isEmpty());
    // Another reload of the catalogue (here the notifier's) also holds the button.
    auto loading = collectionProvider().fetchCatalogForPair(LanguagePair::defaultPair(), true);
    ASSERT_TRUE(h.waitFor([&] { return !buttonEnabled(h); }));
    api->gate->finish(nullptr);
    // The button follows the catalogue's loading even when the tap belongs to the page.
    ASSERT_TRUE(h.waitFor([&] { return buttonEnabled(h); }));
}

}  // namespace
}  // namespace tavirol::test
