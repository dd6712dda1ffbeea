// Every translation key that the application's QML and C++ name as a literal has a
// non-empty English text in the host's table, and the host's source table is readable.
#include "services/i18n/i18n_service.h"
#include "support/build_paths.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace tavirol {
namespace {

const QString kSources = test::sourceDir();

std::optional<QByteArray> hostAsset(const QString& path) {
    QFile f(kSources + QStringLiteral("/host/assets/") + path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Dotted literals that are not translation keys: file names, sort orders as stored, SQL,
// reverse domain names.
bool isNotAKey(const QString& literal) {
    static const QSet<QString> lastSegments{"txt", "json", "ini", "csv", "moc", "key", "ext", "qml", "svg", "png",
                                            "webp", "jpg", "isar", "tmp", "mp3", "wav", "ttf", "db", "asc", "desc",
                                            "id", "env", "html", "com", "org", "lottie", "h", "cpp"};
    // Reverse domain names (bus names, notification categories) are not keys either.
    static const QSet<QString> firstSegments{"com", "org"};
    return lastSegments.contains(literal.section(QLatin1Char('.'), -1)) ||
           firstSegments.contains(literal.section(QLatin1Char('.'), 0, 0));
}

// "file:line: key" for every key-like literal of app/ (lines that name an objectName are
// item names, not texts; a line marked "not-a-key" holds dotted data such as JSON paths).
QList<std::pair<QString, QString>> keyLiterals() {
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-zA-Z0-9_]*(?:\\.[a-zA-Z0-9_]+)+)\""));
    QList<std::pair<QString, QString>> out;
    QDirIterator it(kSources + QStringLiteral("/app"), {"*.qml", "*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        int line = 0;
        while (!f.atEnd()) {
            const QString text = QString::fromUtf8(f.readLine());
            ++line;
            if (text.contains(QStringLiteral("objectName")) || text.contains(QStringLiteral("not-a-key")) || text.trimmed().startsWith(QStringLiteral("//"))) continue;
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QString key = m.next().captured(1);
                if (!isNotAKey(key))
                    out.append({path.mid(kSources.size() + 1) + QLatin1Char(':') + QString::number(line), key});
            }
        }
    }
    return out;
}

// The host's own tables, read from the source tree.
using I18nServiceHostTablesTest = test::TempDirTest;

TEST_F(I18nServiceHostTablesTest, EveryKeyOfTheSourcesHasAnEnglishText) {
    I18nService service(hostAsset);
    ASSERT_NO_THROW(service.initSync());
    const auto keys = keyLiterals();
    // the scan sees literals of both QML and C++
    QSet<QString> seen;
    for (const auto& entry : keys) seen.insert(entry.second);
    EXPECT_TRUE(seen.contains(QStringLiteral("navigation.tabs.audio")));
    EXPECT_TRUE(seen.contains(QStringLiteral("common.errors.unknown")));
    QStringList missing;
    for (const auto& [where, key] : keys)
        if (!service.hasKey(key) || service.translate(key).trimmed().isEmpty()) missing << where + QStringLiteral(": ") + key;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST_F(I18nServiceHostTablesTest, HostTablesListEnglishAndTranslateTheTabs) {
    I18nService service(hostAsset);
    service.initSync();
    ASSERT_FALSE(service.supportedLocales().empty());
    EXPECT_EQ(service.supportedLocales().front(), i18n::kDefaultLocale);
    EXPECT_EQ(service.translate(QStringLiteral("navigation.tabs.practice")), QStringLiteral("Practice"));
    // the week-day shortcuts resolve for every day
    for (int day = 1; day <= 7; ++day)
        EXPECT_FALSE(LocaleContextExtension::trWeekName(service, day).startsWith(QStringLiteral("durations."))) << day;
}

}  // namespace
}  // namespace tavirol
