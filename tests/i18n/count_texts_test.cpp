// Texts that hold a count choose their plural form by that count, through the code that
// shows them: in Russian 1 and 21 read "one", 3 "few", 5 "many".
#include "features/audio/recording_create.h"
#include "features/profile/profile_view_models.h"
#include "features/shared_list/deck_rules.h"
#include "features/user_feedback/user_feedback_view_model.h"
#include "platform/key_value_store.h"
#include "platform/toast_presenter.h"
#include "services/i18n/i18n_service.h"
#include "support/build_paths.h"
#include "support/fake_key_value_store.h"
#include "support/fake_share_sheet.h"
#include "support/qt_printers.h"
#include "support/screen_harness.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavirol {
namespace {

using nlohmann::json;

// The tag handed to the service; it must match a column in the header of the host's source table,
// or setLocale refuses it.
const QString kRussian = QStringLiteral("ru-RU");

// Reads the host's own assets from the source tree, so the tests see the real translations. A file
// that cannot be opened gives no value. The service takes this function as its asset reader.
std::optional<QByteArray> hostFile(const QString& path) {
    QFile f(test::sourceDir() + QStringLiteral("/host/assets/") + path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// The Russian category of a whole count.
const char* russianCategory(int n) {
    // 21 ends in 1 and reads "one"; 11 ends in 1 too, but the second test excludes it and it falls
    // through to "many".
    if (n % 10 == 1 && n % 100 != 11) return "one";
    // 3 and 23 read "few". 13 also ends in 3, but its remainder 13 lies in 12 to 14, so it reads
    // "many".
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14)) return "few";
    return "many";
}

// The node of a dotted key; a table's own keys may hold dots ("audio.recording").
const json* nodeAt(const json& table, const QString& key) {
    // Ends the descent when the path leads into a text or a number.
    if (!table.is_object()) return nullptr;
    if (table.contains(key.toStdString())) return &table.at(key.toStdString());
    // Tries every dot as the end of the first part, shortest first. For
    // "audio.recording.toasts.max_count_reached" it tries "audio", then "audio.recording" with the
    // rest "toasts.max_count_reached".
    for (qsizetype dot = key.indexOf(QLatin1Char('.')); dot > 0; dot = key.indexOf(QLatin1Char('.'), dot + 1)) {
        const std::string head = key.left(dot).toStdString();
        if (!table.contains(head)) continue;
        // If the rest is not found below this head, the loop goes on with a longer one. The
        // pointer refers into the table and lasts as long as the table does.
        if (const json* found = nodeAt(table.at(head), key.mid(dot + 1))) return found;
    }
    return nullptr;
}

class CountTextsInRussianTest : public test::TempDirTest {
protected:
    // Puts the fakes in place before the service is built. initSync comes before setLocale because
    // it loads the list of supported locales, and both translator pods get the same service so
    // that C++ and QML read one language.
    void SetUp() override {
        TempDirTest::SetUp();
        keyValueStorePod.overrideWith(std::make_shared<test::FakeKeyValueStore>());
        toastPresenterPod.overrideWith(toasts);
        const auto table = hostFile(QStringLiteral("translations/ru-RU.json"));
        ASSERT_TRUE(table);
        russian = json::parse(table->constData(), table->constData() + table->size());
        auto service = std::make_shared<I18nService>(hostFile);
        service->initSync();
        ASSERT_TRUE(service->setLocale(UiLocale::fromTag(kRussian)));
        i18nServicePod.overrideWith(service);
        uiTranslatorPod.overrideWith(service);
    }

    // The form of the key's group in the host's Russian table for the count, its "{}" filled by args.
    QString expected(const char* key, int count, const QStringList& args) const {
        const json* group = nodeAt(russian, QString::fromLatin1(key));
        // A missing key or form yields a text that no screen shows, so the comparison fails and
        // names the key.
        if (!group || !group->contains(russianCategory(count))) return QStringLiteral("(no form of ") + key + QLatin1Char(')');
        return i18n::substitute(QString::fromStdString(group->at(russianCategory(count)).get<std::string>()), args);
    }

    std::shared_ptr<test::FakeToastPresenter> toasts = std::make_shared<test::FakeToastPresenter>();
    // The table as parsed straight from the file, which keeps the expected texts independent of
    // the service's own lookup.
    json russian;
};

TEST_F(CountTextsInRussianTest, ACountTheCodeComputesChoosesItsForm) {
    // The counts cover "one", "few" and "many", and 21 tells the Russian rule from a plain check
    // for 1.
    for (int n : {1, 3, 5, 21}) {
        const QString count = QString::number(n);
        RecordingCreateNotifier(n).showMaxCountToast();
        // Fatal when empty, because last() needs an element.
        ASSERT_FALSE(toasts->infos.isEmpty());
        EXPECT_EQ(toasts->infos.last(), expected("audio.recording.toasts.max_count_reached", n, {count})) << n;

        test::ScreenHarness h(QSize(390, 300));
        // Each %1 becomes the count. The two Text items copy accessible names into plain text that
        // the harness can read. The first number stays 1 throughout, so a form wrongly chosen by
        // it would show at 3 and 5.
        ASSERT_TRUE(h.loadQml(QByteArray(R"(
import QtQuick
import Tavirol
Column {
    width: 390
    TreatsHappyHearts { id: hearts; filled: 1; count: %1 }
    TreatsGiveTreatButton { id: give; price: %1 }
    WordMapRegionSheet { width: 390; known: 1; total: %1 }
    Text { objectName: "hearts"; text: hearts.Accessible.name }
    Text { objectName: "give"; text: give.Accessible.name }
})")
                                  .replace("%1", QByteArray::number(n))))
            << h.lastErrors().toStdString();
        EXPECT_EQ(h.text(QStringLiteral("hearts")), expected("treats_screen.give_treat.hearts_label", n, {"1", count})) << n;
        EXPECT_EQ(h.text(QStringLiteral("give")), expected("treats_screen.give_treat.button_label", n, {count})) << n;
        EXPECT_EQ(h.text(QStringLiteral("wordMapRegionCount")), expected("word_map.region.words_added", n, {"1", count})) << n;
    }
}

// The length rules name their limit with the form of that limit: 3 and 4 read "few", 25 "many".
TEST_F(CountTextsInRussianTest, ALengthLimitTakesTheFormOfItsNumber) {
    // "abc" is one letter short of the limit 4, and "ab" below one short of 3. The form must
    // follow the limit, not the length typed.
    EXPECT_EQ(ChangeUsernameViewModel::ruleMessage(QStringLiteral("abc")), expected("profile.changeUsername.minLength", 4, {"4"}));
    EXPECT_EQ(UserFeedbackViewModel::validateMessage(QStringLiteral("ab")),
              expected("userFeedback.modal.messageMinLength", 3, {"3"}));
    EXPECT_EQ(deckNameErrorText(DeckNameProblem::tooLong), expected("shared_list.new.name_too_long", 25, {"25"}));
}

}  // namespace
}  // namespace tavirol
