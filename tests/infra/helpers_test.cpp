#include "shared/extensions/color_x.h"
#include "shared/extensions/date_time_x.h"
#include "shared/extensions/device_size.h"
#include "shared/extensions/iterable_ext.h"
#include "shared/extensions/string_ext.h"
#include "support/qt_printers.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <ctime>
#include <set>

namespace tavirol {
namespace {

TEST(StringExtTest, CaseHelpers) {
    using namespace StringExt;
    struct Case { QString (*fn)(const QString&); QString in; QString out; };
    const Case cases[] = {
        {capitalize, "", ""},
        {capitalize, "a", "A"},
        {capitalize, "hELLO wORLD", "Hello world"},
        {capitalize, QString::fromUtf8("ßa"), "SSa"},
        {capitalizeFirstLetter, "hELLO", "HELLO"},
        {capitalizeEachWord, "hello  wORLD", "Hello  World"},
        {capitalizeString, "hello world. HOW are You", "Hello world. How are you"},
        {capitalizeString, "one.Two THREE", "One.two three"},
        {camelToSnakeCase, "userId", "user_id"},
        {camelToSnakeCase, "HTMLText", "h_t_m_l_text"},
        {camelToSnakeCase, "Foo", "foo"},
        {camelToKebabCase, "audioListSettings", "audio-list-settings"},
        {kebabToCamelCase, "audio-list-settings", "audioListSettings"},
        {kebabToCamelCase, "--A--b", "aB"},
        {kebabToCamelCase, "---", "---"},
        {kebabToCamelCase, "Word", "word"},
        {slugify, "Hello, World!", "hello-world"},
        {slugify, QString::fromUtf8("  Café au lait  "), "caf-au-lait"},
        {slugify, "a  b", "a--b"},
        {slugify, "---", ""},
        {unslugify, "hello-world", "hello world"},
        {decodeHtmlEntities, "Tom &amp; Jerry", "Tom & Jerry"},
        {decodeHtmlEntities, "&#65;&#x42;&#X43;", "ABC"},
        {decodeHtmlEntities, "&#0;&#1114112;&#99999999999999999999;", "&#0;&#1114112;&#99999999999999999999;"},
        {decodeHtmlEntities, "&AMP; &nbsp", "&AMP; &nbsp"},
        {decodeHtmlEntities, "a&nbsp;b", "a b"},
        {decodeHtmlEntities, "&amp;lt; &quot;&apos;&gt;", "&lt; \"'>"},
        {decodeHtmlEntities, "&#128512;", QString::fromUtf8("😀")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in.toStdString();
}

TEST(StringExtTest, Predicates) {
    using namespace StringExt;
    EXPECT_FALSE(hasLetters("123"));
    EXPECT_FALSE(hasLetters(QString::fromUtf8("é")));
    EXPECT_TRUE(hasNumbers("a1"));
    for (const char* ok : {"first.last@mail.co", "a@[1.2.3.4]", "\"a b\"@x.org"}) EXPECT_TRUE(isValidEmail(ok)) << ok;
    for (const char* bad : {"a@localhost", "a@b.c", "a b@x.org", "a@b@x.org", "a@x.org\n"}) {
        EXPECT_FALSE(isValidEmail(bad)) << bad;
    }
}

// Runs the body under the given time zone, restoring the previous one afterwards.
void underTimeZone(const char* tz, const std::function<void()>& body) {
    const QByteArray saved = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", tz);
    tzset();
    body();
    if (had) qputenv("TZ", saved); else qunsetenv("TZ");
    tzset();
}

TEST(DateTimeXTest, CalendarDayNumberIsTheDatesOwnDay) {
    for (const char* tz : {"America/New_York", "Asia/Tokyo"}) {
        underTimeZone(tz, [tz] {
            const QDate day(2024, 3, 1);
            EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(day, QTime(0, 1), Qt::LocalTime)), 19783) << tz;
            EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(day, QTime(23, 59), Qt::LocalTime)), 19783) << tz;
            EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(day, QTime(23, 59), QTimeZone::utc())), 19783) << tz;
            EXPECT_EQ(DateTimeX::calendarDayNumber(
                          Instant::fromDateTime(QDateTime(day, QTime(23, 59), Qt::LocalTime))), 19783) << tz;
            // Across the spring change of clocks the days still differ by exactly 1.
            EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(QDate(2024, 3, 11), QTime(12, 0), Qt::LocalTime)) -
                          DateTimeX::calendarDayNumber(QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::LocalTime)),
                      1);
        });
    }
    EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(QDate(1970, 1, 1), QTime(23, 0), QTimeZone::utc())), 0);
    EXPECT_EQ(DateTimeX::calendarDayNumber(QDateTime(QDate(1969, 12, 31), QTime(1, 0), QTimeZone::utc())), -1);
}

TEST(DateTimeXTest, DayBoundsAndComparisons) {
    const QDateTime t(QDate(2024, 2, 29), QTime(13, 14), Qt::LocalTime);
    EXPECT_EQ(DateTimeX::startOfDay(t), QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime));
    const Instant end = DateTimeX::endOfDay(t);
    EXPECT_EQ(end.toLocal(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::LocalTime));
    EXPECT_EQ(end.micros % 1000, 999);
    EXPECT_TRUE(DateTimeX::isSameDay(t, QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc())));
    EXPECT_FALSE(DateTimeX::isSameDay(t, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime)));
    EXPECT_TRUE(DateTimeX::isPast(t));
    EXPECT_TRUE(DateTimeX::isToday(QDateTime::currentDateTime()));
}

TEST(DateTimeXTest, DayBoundsOnADayWhoseClocksJumpOverMidnight) {
    // 8 September 2024 in Santiago: 00:00 jumps to 01:00, so the day starts at 01:00 (-03:00).
    underTimeZone("America/Santiago", [] {
        const QDateTime noon(QDate(2024, 9, 8), QTime(12, 0), Qt::LocalTime);
        const QDateTime start = DateTimeX::startOfDay(noon);
        ASSERT_TRUE(start.isValid());
        EXPECT_EQ(start.date(), QDate(2024, 9, 8));
        EXPECT_EQ(start.time(), QTime(1, 0));
        EXPECT_EQ(start.toUTC(), QDateTime(QDate(2024, 9, 8), QTime(4, 0), QTimeZone::utc()));
        // The day before ends one microsecond before that start.
        const Instant end = DateTimeX::endOfDay(QDateTime(QDate(2024, 9, 7), QTime(12, 0), Qt::LocalTime));
        EXPECT_EQ(end.addMicros(1), Instant::fromDateTime(start));
        EXPECT_EQ(DateTimeX::calendarDayNumber(start), DateTimeX::calendarDayNumber(noon));
    });
}

TEST(CollectionsTest, IterableAndListHelpers) {
    const std::vector<int> empty;
    const std::vector<int> v{1, 2, 3, 4};
    EXPECT_EQ(IterableExt::firstWhereOrNull(empty, [](int) { return true; }), std::nullopt);
    EXPECT_EQ(IterableExt::firstWhereOrNull(v, [](int x) { return x > 2; }), 3);
    EXPECT_EQ(IterableExt::firstWhereOrNull(v, [](int x) -> bool { throw std::runtime_error("x"); }), std::nullopt);
    EXPECT_EQ(IterableExt::firstWhereOption(empty, [](int) { return true; }), std::nullopt);
    EXPECT_EQ(IterableExt::firstWhereOption(QList<QString>{"a", "bb"}, [](const QString& s) { return s.size() == 2; }),
              QString("bb"));
    EXPECT_EQ(IterableExt::foldWithIndex(v, 0, [](int acc, int x, std::size_t i) { return acc + x * int(i); }), 20);
    std::vector<int> growing{1, 2};
    EXPECT_THROW(IterableExt::foldWithIndex(growing, 0, [&](int acc, int x, std::size_t) {
                     growing.push_back(x);
                     return acc;
                 }),
                 std::logic_error);
    EXPECT_EQ(ListX::mapWithIndex(QStringList{"a", "b"}, [](const QString& s, std::size_t i) {
                  return s + QString::number(i);
              }),
              (std::vector<QString>{"a0", "b1"}));

    std::vector<int> t{5, 7, 5};
    ListX::toggle(t, 5);
    EXPECT_EQ(t, (std::vector<int>{7, 5}));
    ListX::toggle(t, 9);
    EXPECT_EQ(t, (std::vector<int>{7, 5, 9}));
    std::set<int> s{1};
    SetX::toggle(s, 1);
    SetX::toggle(s, 2);
    EXPECT_EQ(s, (std::set<int>{2}));

    EXPECT_TRUE(WidgetListX::withSeparator(std::vector<int>{}, 0).empty());
    EXPECT_EQ(WidgetListX::withSeparator(std::vector<int>{1}, 0), (std::vector<int>{1}));
    EXPECT_EQ(WidgetListX::withSeparator(std::vector<int>{1, 2, 3}, 0), (std::vector<int>{1, 0, 2, 0, 3}));
}

TEST(OtherValuesTest, ColourFilterNumbersAndDeviceSize) {
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    icon.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const QImage tinted = ColorX::filter(Qt::red).apply(icon);
    EXPECT_EQ(tinted.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(tinted.pixelColor(1, 0).alpha(), 0);

    EXPECT_DOUBLE_EQ(DoubleEx::toFixed(3.14159), 3.14);
    EXPECT_DOUBLE_EQ(DoubleEx::toFixed(2.5), 2.5);

    EXPECT_TRUE(DeviceSize::isCompactHeight(669.9));
    EXPECT_FALSE(DeviceSize::isCompactHeight(670));
    deviceSizePod.overrideWith(std::make_shared<DeviceSize>(true));
    EXPECT_EQ(deviceSizePod().screenContentMainBottomPadding(), 16);
    deviceSizePod.overrideWith(std::make_shared<DeviceSize>(false));
    EXPECT_EQ(deviceSizePod().screenContentMainBottomPadding(), 32);
}

}  // namespace
}  // namespace tavirol
