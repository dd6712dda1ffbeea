// The profile tab's view models: the user-name rules and requests, the user-name row and the
// backend lines under the version.
#include "api/profile/profile_providers.h"
#include "features/profile/profile_view_models.h"
#include "features/public_deck/public_deck_providers.h"
#include "services/i18n/i18n_service.h"
#include "support/run_task.h"
#include "support/temp_dir_fixture.h"

#include <gtest/gtest.h>
#include <tuple>

namespace tavirol::test {
namespace {

// Both requests contain `co_return` and are coroutines, so a refusal is kept in the task and
// thrown where the task is awaited. `getUsername` ignores `refusal`.
class FakeUsernameSource final : public UsernameSource {
public:
    QStringList calls;
    // While this holds a text, setting and drawing a name both fail with it. Clearing it lets the
    // next request on the same source succeed.
    std::optional<QString> refusal;
    QCoro::Task<std::optional<QString>> getUsername() override { co_return std::optional<QString>(QStringLiteral("old_name")); }
    QCoro::Task<QString> setUsername(QString username) override {
        // Noted before the refusal is thrown, so a refused request still shows in `calls` and can
        // be told from one that was never sent.
        calls << "set " + username;
        if (refusal) throw UsernameRequestException(*refusal);
        co_return username;
    }
    QCoro::Task<QString> generateUsername() override {
        calls << "generate";
        if (refusal) throw UsernameRequestException(*refusal);
        co_return QStringLiteral("brave_otter_7");
    }
};

QString profileKeyText(const QString& key, const QStringList& args = {}) { return i18nServicePod().translate(key, args); }

using ChangeUsernameViewModelTest = TempDirTest;

TEST_F(ChangeUsernameViewModelTest, RulesInOrderWithTheirMessages) {
    // "abc" fails on length alone. "ab-cd" has five characters and passes the length rule, so only
    // the hyphen is left to fail it. "zoë_1" shows that a letter outside plain ASCII breaks the
    // pattern, while capitals, digits and underscores are fine.
    const std::pair<const char*, QString> cases[] = {
        {"", profileKeyText("profile.changeUsername.required")},
        {"abc", i18nServicePod().translatePlural(QStringLiteral("profile.changeUsername.minLength"), 4, {QStringLiteral("4")})},
        {"ab-cd", profileKeyText("profile.changeUsername.pattern")},
        {"new name", profileKeyText("profile.changeUsername.pattern")},
        {"zoë_1", profileKeyText("profile.changeUsername.pattern")},
        {"new_name", QString()},
        {"ABCD_1234", QString()},
    };
    for (const auto& [name, message] : cases) {
        // Decoded as UTF-8 because the ë takes two bytes in the source text and would become two
        // characters if read as Latin-1.
        EXPECT_EQ(ChangeUsernameViewModel::ruleMessage(QString::fromUtf8(name)), message) << name;
    }
    // The comparison above looks up the message the same way on both sides and would hold even for
    // a text without the number. This line checks that the 4 really gets in.
    EXPECT_TRUE(i18nServicePod().translatePlural(QStringLiteral("profile.changeUsername.minLength"), 4, {QStringLiteral("4")}).contains("4"));
}

TEST_F(ChangeUsernameViewModelTest, MessagesShowOnceChangedAndTheFieldKeepsTwentyCharacters) {
    ChangeUsernameViewModel form;
    form.start(QString());
    EXPECT_TRUE(form.fieldError().isEmpty()) << "nothing shows before the first change";
    form.setUsername(QStringLiteral("abc"));
    EXPECT_EQ(form.fieldError(), i18nServicePod().translatePlural(QStringLiteral("profile.changeUsername.minLength"), 4, {QStringLiteral("4")}));
    // These are 21 letters, a to u. The field drops the last one and keeps a to t, so a long name
    // is cut and not refused, and the result is valid.
    form.setUsername(QStringLiteral("abcdefghijklmnopqrstu"));
    EXPECT_EQ(form.username(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_TRUE(form.valid());
}

// The two presses share one source, so the final list shows both that the first sent nothing and
// that the second sent its name once.
TEST_F(ChangeUsernameViewModelTest, AnInvalidNameSendsNothingAValidOneIsSetAndClosesTheSheet) {
    auto source = std::make_shared<FakeUsernameSource>();
    usernameSourceProvider.overrideWith(source);
    ChangeUsernameViewModel form;
    int closed = 0;
    QObject::connect(&form, &ChangeUsernameViewModel::done, [&] { ++closed; });
    // One character short. The name came in through `start` and was never changed, so no message
    // shows until the press, which both refuses and brings the message up.
    form.start(QStringLiteral("abc"));
    EXPECT_FALSE(runTask(form.setUsernameRequest()));
    EXPECT_TRUE(source->calls.isEmpty());
    EXPECT_FALSE(form.fieldError().isEmpty()) << "the refused press shows the rule";

    form.setUsername(QStringLiteral("new_name"));
    EXPECT_TRUE(runTask(form.setUsernameRequest()));
    EXPECT_EQ(source->calls, QStringList{"set new_name"});
    // `done` is what closes the sheet. The count rules out that the refused press raised it too,
    // or that the good one raised it twice.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(form.busy());
}

// The user's own decks carry the author's name: a name set or drawn loads them again; a
// refused one leaves them.
TEST_F(ChangeUsernameViewModelTest, ANewNameReloadsTheUsersDecks) {
    // `loads` counts from the start of the case, the first load included: 2 means one reload and 1
    // means none.
    struct Case { const char* name; bool generate; bool refused; int loads; };
    const Case cases[] = {{"set", false, false, 2}, {"drawn", true, false, 2}, {"refused", false, true, 1}};
    for (const Case& c : cases) {
        int loads = 0;
        userDecksForPairProvider.overrideWith([&loads](PublicDeckPairKey) -> QCoro::Task<PublicDeckList> {
            ++loads;
            co_return PublicDeckList{};
        });
        // The decks have to be loaded once beforehand, as there would otherwise be nothing to load
        // again. The check that follows makes sure the count starts from 1.
        const PublicDeckPairKey pair{QStringLiteral("es-ES"), QStringLiteral("en-US")};
        (void)userDecksForPairProvider(pair);
        ASSERT_EQ(loads, 1) << c.name;
        // A new source for each case, so a refusal cannot carry over into the next.
        auto source = std::make_shared<FakeUsernameSource>();
        if (c.refused) source->refusal = QStringLiteral("taken");
        usernameSourceProvider.overrideWith(source);
        ChangeUsernameViewModel form;
        form.start(QStringLiteral("new_name"));
        (void)runTask(c.generate ? form.generateRequest() : form.setUsernameRequest());
        // Read straight after the request with no wait, so the reload has to have begun by the
        // time the request's task ends.
        EXPECT_EQ(loads, c.loads) << c.name;
    }
}

TEST_F(ChangeUsernameViewModelTest, AServerRefusalShowsUnderTheFieldAndTheSheetStays) {
    auto source = std::make_shared<FakeUsernameSource>();
    source->refusal = QStringLiteral("This user name is taken.");
    usernameSourceProvider.overrideWith(source);
    ChangeUsernameViewModel form;
    int closed = 0;
    QObject::connect(&form, &ChangeUsernameViewModel::done, [&] { ++closed; });
    form.start(QStringLiteral("taken_name"));
    // The view model catches this kind of exception itself: the caller sees only false, the text
    // goes to `serverError`, and `done` stays silent.
    EXPECT_FALSE(runTask(form.setUsernameRequest()));
    EXPECT_EQ(form.serverError(), QStringLiteral("This user name is taken."));
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(form.busy());

    source->refusal.reset();
    // A success clears the earlier server message. The source answers "brave_otter_7", but the
    // field still holds "taken_name", so the drawn name is not written into the form.
    EXPECT_TRUE(runTask(form.generateRequest()));
    EXPECT_TRUE(form.serverError().isEmpty());
    EXPECT_EQ(form.username(), QStringLiteral("taken_name")) << "a random name keeps the field";
    EXPECT_EQ(source->calls, (QStringList{"set taken_name", "generate"}));
}

// Only a refusal by the name source becomes a message under the field. Other errors go on to the
// caller, and `busy` must be reset on that way out too, or the form would stay locked after a
// failure.
TEST_F(ChangeUsernameViewModelTest, AnotherFailureClearsBusyAndIsPassedOn) {
    class Broken final : public UsernameSource {
    public:
        QCoro::Task<std::optional<QString>> getUsername() override { co_return std::nullopt; }
        // Thrown from the call itself, as there is no coroutine here, so the reset of `busy` has
        // to cover the call and not only the await.
        QCoro::Task<QString> setUsername(QString) override { throw AppError("the backend is down", "common.errors.unknown"); }
        QCoro::Task<QString> generateUsername() override { throw AppError("the backend is down", "common.errors.unknown"); }
    };
    usernameSourceProvider.overrideWith(std::make_shared<Broken>());
    ChangeUsernameViewModel form;
    form.start(QStringLiteral("good_name"));
    EXPECT_THROW(runTask(form.setUsernameRequest()), AppError);
    EXPECT_FALSE(form.busy());
    EXPECT_TRUE(form.serverError().isEmpty());
}

using UserInfoModelTest = TempDirTest;

TEST_F(UserInfoModelTest, UsernameRowOfEachState) {
    using V = FamilyValue<std::optional<QString>>;
    // A loaded value that is an empty optional means the user has no name, and the row is ready.
    // `std::nullopt` means there is no value at all, and the row is loading or failed. The last
    // part of a row is the bare name, left empty when the text is only a prompt, so the prompt
    // cannot be taken for a name.
    const struct {
        const char* name;
        V value;
        UserInfoModel::UsernameRow row;
    } cases[] = {
        {"loading", V{true, std::nullopt, {}}, {"loading", {}, {}}},
        {"a name", V{false, std::optional<QString>(QStringLiteral("otter")), {}}, {"ready", "otter", "otter"}},
        {"no name", V{false, std::optional<QString>(), {}}, {"ready", profileKeyText("profile.userInfo.setUsername"), {}}},
        {"failed", V{false, std::nullopt, QStringLiteral("Start-up bootstrap failed")},
         {"failed", profileKeyText("profile.userInfo.usernameLoadFailed"), {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(UserInfoModel::usernameRowOf(c.value), c.row) << c.name;
}

TEST(TechInfoModelTest, BackendLinesNameADevelopmentOrLocalBackend) {
    // The two marks are looked for independently. The last address has both, "tavirol-dev"
    // counting in the path as it does in the host, and the development line then comes first.
    const std::pair<const char*, QStringList> cases[] = {
        {"https://api.example.com", {}},
        {"https://tavirol-dev.example.com", {"API: development"}},
        {"http://127.0.0.1:8080", {"API: local"}},
        {"http://127.0.0.1:8080/tavirol-dev", {"API: development", "API: local"}},
    };
    for (const auto& [address, lines] : cases) EXPECT_EQ(TechInfoModel::apiLinesFor(QString::fromLatin1(address)), lines) << address;
}

TEST(TechInfoModelTest, VersionLineNamesTheBuildAndNeverShowsEmptyBrackets) {
    // A build number of one space counts as none, while "0" is a real number and keeps its
    // brackets. The expected lines are written out in full, so a change of wording shows up here.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1.0.0", "412", "Version 1.0.0 (412)"},
        {"1.0.0", "", "Version 1.0.0"},
        {"1.0.0", " ", "Version 1.0.0"},
        {"2.3.1", "0", "Version 2.3.1 (0)"},
    };
    for (const auto& [version, build, line] : cases) {
        EXPECT_EQ(TechInfoModel::versionTextFor(QString::fromLatin1(version), QString::fromLatin1(build)), QString::fromLatin1(line))
            << version << " / '" << build << "'";
    }
}

}  // namespace
}  // namespace tavirol::test
