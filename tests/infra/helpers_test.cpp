#include "shared/extensions/color_x.h"
#include "shared/extensions/date_time_x.h"
#include "shared/extensions/device_size.h"
#include "shared/extensions/iterable_ext.h"
#include "shared/extensions/string_ext.h"
#include "support/qt_printers.h"
#include "support/time_zone.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Day bounds where the clocks change: a repeated hour or midnight, a skipped hour or midnight,
// a half-hour change and a skipped day. The start of a day is the earliest instant whose local
// date is that day (or a later one, for a skipped day); its end is the next day's start less
// 1 µs. The C library's choice between the two instants of a repeated local time depends on
// the conversions it made before, so each case is run twice: after a conversion a week before
// the day (forward through the table, start first) and after one a week after it (backward,
// end first). Neither may change a bound.
TEST(DateTimeXTest, DayBoundsWhereTheClocksChangeDoNotDependOnEarlierConversions) {
    struct Case {
        const char* zone;
        QDate day;
        const char* start;      // in UTC
        const char* nextStart;  // in UTC; the day ends 1 µs before
    };
    const Case cases[] = {
        // 23:00 to 23:59 -03 repeats as -04: the day ends at 23:59:59.999999 -04.
        {"America/Santiago", QDate(2024, 4, 6), "2024-04-06T03:00:00Z", "2024-04-07T04:00:00Z"},
        {"America/Santiago", QDate(2024, 4, 7), "2024-04-07T04:00:00Z", "2024-04-08T04:00:00Z"},
        // 00:00 jumps to 01:00.
        {"America/Santiago", QDate(2024, 9, 7), "2024-09-07T04:00:00Z", "2024-09-08T04:00:00Z"},
        {"America/Santiago", QDate(2024, 9, 8), "2024-09-08T04:00:00Z", "2024-09-09T03:00:00Z"},
        // 00:00 to 00:59 CDT repeats as CST: the day starts at the first midnight.
        {"America/Havana", QDate(2024, 11, 2), "2024-11-02T04:00:00Z", "2024-11-03T04:00:00Z"},
        {"America/Havana", QDate(2024, 11, 3), "2024-11-03T04:00:00Z", "2024-11-04T05:00:00Z"},
        // 00:00 jumps to 01:00.
        {"America/Havana", QDate(2024, 3, 10), "2024-03-10T05:00:00Z", "2024-03-11T04:00:00Z"},
        // 02:00 to 02:59 repeats; 02:00 jumps to 03:00.
        {"Australia/Sydney", QDate(2024, 4, 7), "2024-04-06T13:00:00Z", "2024-04-07T14:00:00Z"},
        {"Australia/Sydney", QDate(2024, 10, 6), "2024-10-05T14:00:00Z", "2024-10-06T13:00:00Z"},
        // 01:00 to 01:59 repeats; 02:00 jumps to 03:00.
        {"America/New_York", QDate(2024, 11, 3), "2024-11-03T04:00:00Z", "2024-11-04T05:00:00Z"},
        {"America/New_York", QDate(2024, 3, 10), "2024-03-10T05:00:00Z", "2024-03-11T04:00:00Z"},
        // Half an hour: 01:30 to 01:59 repeats; 02:00 jumps to 02:30.
        {"Australia/Lord_Howe", QDate(2024, 4, 7), "2024-04-06T13:00:00Z", "2024-04-07T13:30:00Z"},
        {"Australia/Lord_Howe", QDate(2024, 10, 6), "2024-10-05T13:30:00Z", "2024-10-06T13:00:00Z"},
        // 29 December 2011 23:59:59 -10 is followed by 31 December 00:00 +14: the 30th is
        // skipped whole, an empty day that starts and ends where the 31st starts.
        {"Pacific/Apia", QDate(2011, 12, 29), "2011-12-29T10:00:00Z", "2011-12-30T10:00:00Z"},
        {"Pacific/Apia", QDate(2011, 12, 30), "2011-12-30T10:00:00Z", "2011-12-30T10:00:00Z"},
        {"Pacific/Apia", QDate(2011, 12, 31), "2011-12-30T10:00:00Z", "2011-12-31T10:00:00Z"},
    };
    // Instants and dates as text, so that a failure reads.
    const auto text = [](Instant i) {
        return (i.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.")) +
                QStringLiteral("%1Z").arg(((i.micros % 1'000'000) + 1'000'000) % 1'000'000, 6, 10, QLatin1Char('0')))
            .toStdString();
    };
    const auto day = [](const QDate& d) { return d.toString(Qt::ISODate).toStdString(); };
    const auto utc = [](const char* iso) {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
        EXPECT_TRUE(dt.isValid()) << iso;
        return Instant::fromDateTime(dt);
    };
    // A local time turned into an instant: the C library keeps that time's offset as its guess
    // for the next such conversion.
    const auto convertLocalNoon = [](const QDate& day) {
        (void)QDateTime(day, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
    };
    const auto n = static_cast<std::ptrdiff_t>(std::size(cases));
    for (const bool forward : {true, false}) {
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            const Case& c = cases[forward ? k : n - 1 - k];
            SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString() +
                         (forward ? ", forward" : ", backward"));
            const test::ScopedTimeZone zone(c.zone);
            const Instant start = utc(c.start);
            const Instant end = utc(c.nextStart).addMicros(-1);
            const bool skipped = end < start;

            // The day as the callers hold it (an instant of it read as local time), and as a
            // date-time in UTC with the same date (the only one a skipped day has).
            std::vector<QDateTime> inputs{QDateTime(c.day, QTime(12, 0), QTimeZone::utc())};
            if (!skipped) inputs.push_back(start.addMicros((end.micros - start.micros) / 2).toLocal());
            for (const QDateTime& dt : inputs) {
                ASSERT_EQ(day(dt.date()), day(c.day));
                convertLocalNoon(c.day.addDays(forward ? -7 : 7));
                std::optional<Instant> gotEnd;
                if (!forward) gotEnd = DateTimeX::endOfDay(dt);
                const Instant gotStart = DateTimeX::startOfDayInstant(dt);
                const QDateTime localStart = DateTimeX::startOfDay(dt);
                if (forward) gotEnd = DateTimeX::endOfDay(dt);
                EXPECT_EQ(text(gotStart), text(start));
                EXPECT_EQ(text(*gotEnd), text(end));
                EXPECT_TRUE(localStart.isValid());
                EXPECT_EQ(localStart.timeSpec(), Qt::LocalTime);
                EXPECT_EQ(text(Instant::fromDateTime(localStart)), text(start));
                EXPECT_EQ(day(localStart.date()), day(skipped ? c.day.addDays(1) : c.day));
            }
            // The bounds are the day's own: the instant before its start is on an earlier
            // date, its end on the day, the instant after its end on a later date.
            EXPECT_LT(start.addMicros(-1000).toLocal().date(), c.day) << text(start);
            EXPECT_GT(end.addMicros(1).toLocal().date(), c.day) << text(end);
            if (!skipped) {
                EXPECT_EQ(day(start.toLocal().date()), day(c.day));
                EXPECT_EQ(day(end.toLocal().date()), day(c.day));
            }
        }
    }
}

// 6 April 2024 in Santiago: the last hour repeats, so a lesson at 23:30 -04 (03:30Z on the
// 7th) is on the 6th and before that day's end, whichever conversions came before.
TEST(DateTimeXTest, TheSecondElevenOClockInSantiagoIsBeforeTheEndOfItsDay) {
    const test::ScopedTimeZone zone("America/Santiago");
    const Instant lesson = Instant::fromDateTime(QDateTime(QDate(2024, 4, 7), QTime(3, 30), QTimeZone::utc()));
    ASSERT_EQ(lesson.toLocal().date(), QDate(2024, 4, 6));
    ASSERT_EQ(lesson.toLocal().time(), QTime(23, 30));
    for (const QDate& earlier : {QDate(2024, 1, 15), QDate(2024, 7, 15)}) {
        (void)QDateTime(earlier, QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
        SCOPED_TRACE(earlier.toString(Qt::ISODate).toStdString());
        EXPECT_LT(lesson.micros, DateTimeX::endOfDay(lesson.toLocal()).micros);
        EXPECT_LT(DateTimeX::startOfDayInstant(lesson.toLocal()).micros, lesson.micros);
    }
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
