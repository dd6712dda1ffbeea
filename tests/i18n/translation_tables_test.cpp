// The host's translation tables against the English one: each table holds exactly the
// English keys in the same nesting, no empty text and no key twice, the placeholders and
// markup of the English text, "Tavirol" where English has it, and each plural group in
// the categories the locale's plural rules list (plus "zero" where English has one).
#include "services/i18n/i18n_service.h"
#include "support/build_paths.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <vector>

namespace tavirol {
namespace {

using nlohmann::json;

// The tag has to appear in the source table, since the full-table test asserts that before it
// loads this file as the reference for every other locale.
const QString kEnglish = QStringLiteral("en-US");

// Gives nullopt only when the file cannot be opened. An empty file comes back as an empty array,
// which the caller then reports as "not a JSON object" and not as a missing table.
std::optional<QByteArray> hostTable(const QString& tag) {
    QFile f(test::sourceDir() + QStringLiteral("/host/assets/translations/") + tag + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// What the locale's plural rules say: the categories they list, and whether "one" stands
// for the count 1 alone (English, German) or for more counts (21 in Russian, 0 in French).
struct PluralRulesOf {
    // Stays empty when ICU fails for the tag. Each plural group then shows up as a category
    // mismatch, because a group holds at least "other", so the failure does not pass unnoticed.
    std::set<std::string> categories;
    // False is the strict default: while it holds, a "one" form must keep its "{}" even if the
    // English one leaves it out.
    bool oneIsOnlyOne = false;

    static PluralRulesOf forTag(const QString& tag) {
        PluralRulesOf out;
        UErrorCode status = U_ZERO_ERROR;
        // ICU's own locale names use an underscore, so "de-DE" becomes "de_DE". The array is a
        // named variable because the pointer from constData() must stay valid through the call in
        // the next line.
        const QByteArray name = QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')).toUtf8();
        // The factory hands over ownership of the rules, as getKeywords() below does of its
        // enumeration, hence the smart pointers.
        std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(name.constData()), status));
        if (U_FAILURE(status) || !rules) return out;
        std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
        int32_t length = 0;
        // A null keyword marks the end of the list. The returned pointer belongs to the
        // enumeration, and inserting it makes a std::string copy that outlives the next call.
        while (keywords && U_SUCCESS(status)) {
            const char* keyword = keywords->next(&length, status);
            if (!keyword) break;
            out.categories.insert(keyword);
        }
        double samples[16];
        // A fresh status keeps an error left by the keyword loop from making ICU skip the sample
        // query.
        UErrorCode sampleStatus = U_ZERO_ERROR;
        const int32_t n = rules->getSamples(icu::UnicodeString("one"), samples, 16, sampleStatus);
        // German gives the single sample 1, so the flag becomes true. Russian gives 1, 21, 31 and
        // so on, and a locale without "one" gives none; in both cases n is not 1 and the flag
        // stays false.
        out.oneIsOnlyOne = U_SUCCESS(sampleStatus) && n == 1 && samples[0] == 1;
        return out;
    }
};

// An object counts as a plural group when it has "other", uses no key outside the six category
// names and holds only texts. {"one": "{} word", "other": "{} words"} qualifies; adding a "title"
// key would make it an ordinary object whose keys must match one by one.
bool isPluralGroup(const json& node) {
    static const std::set<std::string> names{"zero", "one", "two", "few", "many", "other"};
    if (!node.is_object() || node.empty() || !node.contains("other")) return false;
    return std::all_of(node.items().begin(), node.items().end(),
                       [](const auto& item) { return names.contains(item.key()) && item.value().is_string(); });
}

// What a translation keeps of its English text: the placeholders ("{}" filled in order,
// named ones), bold "**", emphasis "*", the "[[" "]]" of a link, and opening "_".
struct Marks {
    // Kept sorted, so two texts are equal here when they use the same placeholders equally often,
    // in whatever order.
    QStringList placeholders;
    int bold = 0;
    int stars = 0;
    int linkOpen = 0;
    int linkClose = 0;
    int underscores = 0;
    // The defaulted comparison picks up a new field by itself, but of() and describe() must be
    // extended by hand, or the field is never counted or never shown in a message.
    bool operator==(const Marks&) const = default;

    static Marks of(const QString& text) {
        // Matches "{}" and names made of letters only; a name with a digit or an underscore inside
        // the braces is not seen as a placeholder.
        static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z]*\\}"));
        // An underscore counts only at the start of the text or after a space, bracket or quote,
        // and only before a non-space. "_Learn_ {lang} first" therefore gives 1: the closing
        // underscore follows a letter, as does one inside a word like a_b.
        static const QRegularExpression underscoreOpening(QStringLiteral("(?:^|[\\s(\"'«“„])_(?=\\S)"));
        Marks m;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) m.placeholders << it.next().captured();
        // Word order differs between languages, so "{lang} {}" must equal "{} {lang}".
        m.placeholders.sort();
        m.bold = static_cast<int>(text.count(QStringLiteral("**")));
        // The bold pairs are taken out of a copy first, otherwise each would add two to the
        // emphasis count. "**{}** and *x*" gives bold 2 and stars 2.
        m.stars = static_cast<int>(QString(text).remove(QStringLiteral("**")).count(QLatin1Char('*')));
        m.linkOpen = static_cast<int>(text.count(QStringLiteral("[[")));
        m.linkClose = static_cast<int>(text.count(QStringLiteral("]]")));
        // The step expression advances the iterator; hasNext() alone would leave the loop on the
        // first match forever.
        for (auto it = underscoreOpening.globalMatch(text); it.hasNext(); it.next()) ++m.underscores;
        return m;
    }
    // Drops every "{}" but keeps named placeholders such as "{lang}", so a form allowed to omit
    // the number still has to carry the rest.
    Marks withoutCount() const {
        Marks m = *this;
        m.placeholders.removeAll(QStringLiteral("{}"));
        return m;
    }
    // The expected messages in the small-table test spell this format out, so a change here has to
    // be made there too. Chained arg() calls are fine because a placeholder is only braces and
    // letters and cannot bring in a new %n marker.
    QString describe() const {
        return QStringLiteral("[%1] ** %2, * %3, [[ %4, ]] %5, _ %6")
            .arg(placeholders.join(QLatin1Char(' ')))
            .arg(bold)
            .arg(stars)
            .arg(linkOpen)
            .arg(linkClose)
            .arg(underscores);
    }
};

// The dotted key of every key that one object of the table names twice.
QStringList keysGivenTwice(const QByteArray& text) {
    // One entry per object the parser is currently inside, innermost last. Each has its own key
    // set, so the same key in two different objects is not a repeat.
    struct Open {
        // Dotted path of the object itself, empty for the outermost one.
        std::string path;
        std::set<std::string> keys;
        // The key read most recently; when an object starts next, this is its name.
        std::string last;
    };
    std::vector<Open> open;
    QStringList out;
    // Repeats have to be caught while parsing, since the finished object keeps just one value per
    // key. The callback returns true throughout so that the parser discards nothing and start and
    // end events stay paired.
    const auto onEvent = [&](int, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        if (event == Event::object_start) {
            std::string path;
            // The path comes from the enclosing object. Below the root, whose path is empty,
            // "home" gives "home"; an object under its key "x" would give "home.x".
            if (!open.empty()) path = open.back().path.empty() ? open.back().last : open.back().path + "." + open.back().last;
            open.push_back({path, {}, {}});
        } else if (event == Event::object_end) {
            open.pop_back();
        } else if (event == Event::key && !open.empty()) {
            Open& o = open.back();
            o.last = parsed.get<std::string>();
            // insert() reports false for a key already in this object's set, so a key given three
            // times is listed twice.
            if (!o.keys.insert(o.last).second)
                out << QString::fromStdString(o.path.empty() ? o.last : o.path + "." + o.last);
        }
        return true;
    };
    // Only the events matter, so the result is dropped. With exceptions off, a malformed table
    // ends the parse quietly with the repeats found so far; tableProblems() reports the malformed
    // text itself.
    json::parse(text.constData(), text.constData() + text.size(), onEvent, false);
    return out;
}

// Walks a table alongside the English one and gathers every difference instead of stopping at the
// first, so one run shows all that is wrong with a locale.
class TableCheck {
public:
    // The rules are copied into the object, which lets the caller pass a temporary.
    TableCheck(QString tag, const PluralRulesOf& rules) : tag_(std::move(tag)), rules_(rules) {}

    // Recurses through nested objects, with path naming the current one and empty at the top. The
    // table must already be known to be an object; both callers check that. The first loop finds
    // surplus keys, the second goes by the English keys, and one without the other would miss half
    // of the differences.
    void compare(const json& english, const json& table, const std::string& path) {
        for (const auto& item : table.items())
            if (!english.contains(item.key())) problem(join(path, item.key()), QStringLiteral("a key the English table lacks"));
        for (const auto& item : english.items()) {
            const std::string key = join(path, item.key());
            if (!table.contains(item.key())) {
                problem(key, QStringLiteral("missing"));
                // Without this skip, at() below would throw for the absent key and end the whole
                // comparison.
                continue;
            }
            const json& ours = table.at(item.key());
            // Has to come before the plain object branch, because a plural group is an object as
            // well. Compared key by key, the Russian "few" and "many" would be reported as keys
            // English lacks.
            if (isPluralGroup(item.value())) comparePlural(item.value(), ours, key);
            else if (item.value().is_object()) {
                if (!ours.is_object()) problem(key, QStringLiteral("a text where English has an object"));
                else compare(item.value(), ours, key);
            } else if (!ours.is_string()) {
                problem(key, QStringLiteral("not a text"));
            } else {
                // English leaves are expected to be texts; get() throws for a number or an array.
                // The final false means an ordinary text may not leave out its "{}".
                compareText(QString::fromStdString(item.value().get<std::string>()),
                            QString::fromStdString(ours.get<std::string>()), key, false);
            }
        }
    }

    // Public because tableProblems() also records faults that concern the table as a whole or its
    // repeated keys. The result reads like "de-DE: home.hint: missing".
    void problem(const std::string& key, const QString& what) {
        problems_ << tag_ + QStringLiteral(": ") + QString::fromStdString(key) + QStringLiteral(": ") + what;
    }
    const QStringList& problems() const { return problems_; }

private:
    static std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

    void comparePlural(const json& english, const json& ours, const std::string& key) {
        // A translation that is a plain text, or an object with a foreign key, stops here, since
        // the code below reads every form as a string.
        if (!isPluralGroup(ours)) {
            problem(key, QStringLiteral("not a plural group"));
            return;
        }
        // A copy, so that a "zero" added for this group does not carry over to the next one.
        std::set<std::string> wanted = rules_.categories;
        if (english.contains("zero")) wanted.insert("zero");
        std::set<std::string> have;
        for (const auto& form : ours.items()) have.insert(form.key());
        // A mismatch is noted without returning, so the forms that are present still get their
        // texts checked. Both sets are sorted, which fixes the order in the message: "few one
        // other".
        if (have != wanted) {
            QStringList h, w;
            for (const auto& c : have) h << QString::fromStdString(c);
            for (const auto& c : wanted) w << QString::fromStdString(c);
            problem(key, QStringLiteral("plural categories ") + h.join(QLatin1Char(' ')) + QStringLiteral(", the locale's are ") +
                             w.join(QLatin1Char(' ')));
        }
        // Every form is measured against the English "other", because a locale may have
        // categories, such as "few" and "many", with no English counterpart. isPluralGroup() has
        // made sure that "other" exists.
        const QString other = QString::fromStdString(english.at("other").get<std::string>());
        // A form may leave the number out where English's does, when it stands for one count.
        const bool englishOneDropsIt =
            english.contains("one") && !QString::fromStdString(english.at("one").get<std::string>()).contains(QStringLiteral("{}"));
        for (const auto& form : ours.items()) {
            // "zero" may always drop the number. For "one", take English "Practise this word",
            // which has no "{}": German may write "Übe dieses Wort", as its "one" means 1 alone,
            // but Russian may not, as 21 would read the same. Where English has "{} word", the
            // German form must keep "{}" too.
            const bool mayDrop = form.key() == "zero" || (form.key() == "one" && englishOneDropsIt && rules_.oneIsOnlyOne);
            compareText(other, QString::fromStdString(form.value().get<std::string>()), join(key, form.key()), mayDrop);
        }
    }

    void compareText(const QString& english, const QString& ours, const std::string& key, bool mayDropCount) {
        // Text of spaces alone counts as empty. Returning at once avoids a second message about
        // the marks that an empty text naturally lacks.
        if (ours.trimmed().isEmpty()) {
            problem(key, QStringLiteral("empty"));
            return;
        }
        Marks want = Marks::of(english);
        Marks have = Marks::of(ours);
        // Both sides lose their "{}", so a form that may drop the number may also keep it. "None
        // left" against "{} left" then compares [] with [].
        if (mayDropCount) {
            want = want.withoutCount();
            have = have.withoutCount();
        }
        if (have != want)
            problem(key, QStringLiteral("placeholders and markup ") + have.describe() + QStringLiteral(", English has ") +
                             want.describe());
        // Tested apart from the marks, so one text can yield both messages. For a plural form, the
        // English text here is its "other".
        if (english.contains(QStringLiteral("Tavirol")) && !ours.contains(QStringLiteral("Tavirol")))
            problem(key, QStringLiteral("drops \"Tavirol\""));
    }

    QString tag_;
    PluralRulesOf rules_;
    QStringList problems_;
};

// Every problem of one table, as "<tag>: <key>: <what>".
QStringList tableProblems(const QString& tag, const QByteArray& english, const QByteArray& table) {
    TableCheck check(tag, PluralRulesOf::forTag(tag));
    const json en = json::parse(english.constData(), english.constData() + english.size(), nullptr, false);
    // With exceptions off, broken JSON yields a discarded value, which the next check turns into
    // an ordinary problem instead of a throw that would end the test.
    const json ours = json::parse(table.constData(), table.constData() + table.size(), nullptr, false);
    if (ours.is_discarded() || !ours.is_object()) {
        check.problem("(table)", QStringLiteral("not a JSON object"));
        return check.problems();
    }
    // Taken from the raw bytes, since the parsed table no longer shows that a key was repeated.
    for (const QString& key : keysGivenTwice(table)) check.problem(key.toStdString(), QStringLiteral("given twice"));
    check.compare(en, ours, {});
    return check.problems();
}

// Each tag serves twice: as the file name of its table and as the locale for ICU. An unreadable
// source table gives an empty list, which the en-US assertion in the full-table test turns into a
// failure.
QStringList hostTags() {
    QFile source(test::sourceDir() + QStringLiteral("/host/assets/translations/source.csv"));
    if (!source.open(QIODevice::ReadOnly)) return {};
    QStringList tags;
    for (const UiLocale& l : i18n::parseSupportedLocales(QString::fromUtf8(source.readAll()))) tags << l.tag();
    return tags;
}

// Small tables, each with one fault, show that the check finds it and names table and key.
TEST(TranslationTablesTest, SmallTablesShowEachFaultByTableAndKey) {
    // The three plural groups cover the three rules for the number: "words" keeps it in "one",
    // "these" drops it there, and "left" adds a "zero" that neither German nor Russian lists among
    // its own categories.
    const QByteArray english = R"({
        "home": {"title": "Welcome to Tavirol", "greet": "Hello {}, **{}** words", "link": "Read [[the terms]]",
                 "hint": "Tap *here*", "note": "_Learn_ {lang} first"},
        "words": {"one": "{} word", "other": "{} words"},
        "these": {"one": "Practise this word", "other": "Practise these {} words"},
        "left": {"zero": "None left", "one": "{} left", "other": "{} left"}
    })";
    // Kept apart from the rest so that one case can swap the whole "home" object for a plain text.
    const QByteArray germanHome =
        R"("home": {"title": "Willkommen bei Tavirol", "greet": "Hallo {}, **{}** Wörter", "link": "Lies [[die Bedingungen]]",
                    "hint": "Tippe *hier*", "note": "_Lerne_ zuerst {lang}"})";
    const QByteArray germanRest =
        R"("words": {"one": "{} Wort", "other": "{} Wörter"}, "these": {"one": "Übe dieses Wort", "other": "Übe diese {} Wörter"},
           "left": {"zero": "Keine mehr", "one": "{} übrig", "other": "{} übrig"})";
    const auto german = [&](const QByteArray& home, const QByteArray& rest) { return "{" + home + "," + rest + "}"; };
    EXPECT_EQ(tableProblems(QStringLiteral("de-DE"), english, german(germanHome, germanRest)), QStringList{})
        << "a complete table; the Germans' \"one\" stands for 1 alone and may leave the number out";

    // Only the "words" group and the "one" text of "these" vary; everything else stays correct, so
    // a case shows just the fault it puts in.
    const auto russian = [](const char* words, const char* theseOne = "{} слово") {
        return QByteArray(R"({"home": {"title": "Добро пожаловать в Tavirol", "greet": "Привет, {}, **{}** слов",
                                      "link": "Читай [[условия]]", "hint": "Нажми *здесь*", "note": "_Учи_ сначала {lang}"},
                              "words": )") +
               words + R"(, "these": {"one": ")" + theseOne +
               R"(", "few": "{} слова", "many": "{} слов", "other": "{} слова"},
                       "left": {"zero": "Ничего", "one": "{}", "few": "{}", "many": "{}", "other": "{}"}})";
    };
    EXPECT_EQ(tableProblems(QStringLiteral("ru-RU"), english,
                            russian(R"({"one": "{} слово", "few": "{} слова", "many": "{} слов", "other": "{} слова"})")),
              QStringList{})
        << "a complete Russian table";
    struct Case {
        const char* what;
        QString tag;
        QByteArray table;
        QString problem;
    };
    // Every occurrence of the searched text is replaced, so it must be found exactly once in the
    // table. If it is not found at all, the table stays complete and the case fails for want of
    // its problem.
    const auto replaced = [&](const char* from, const char* to) {
        return german(germanHome, germanRest).replace(QByteArray(from), QByteArray(to));
    };
    const std::vector<Case> cases{
        {"a missing key", "de-DE", replaced(R"("hint": "Tippe *hier*", )", ""), "de-DE: home.hint: missing"},
        {"a key English lacks", "de-DE", replaced(R"("hint")", R"("extra": "Mehr", "hint")"),
         "de-DE: home.extra: a key the English table lacks"},
        {"an empty text", "de-DE", replaced("Tippe *hier*", " "), "de-DE: home.hint: empty"},
        {"an empty plural form", "de-DE", replaced("{} Wort\"", "\""), "de-DE: words.one: empty"},
        {"a key twice", "de-DE", replaced(R"("hint")", R"("link": "Lies [[dies]]", "hint")"), "de-DE: home.link: given twice"},
        {"a placeholder lost", "de-DE", replaced("Hallo {},", "Hallo,"),
         "de-DE: home.greet: placeholders and markup [{}] ** 2, * 0, [[ 0, ]] 0, _ 0, English has [{} {}] ** 2, * 0, [[ 0, ]] 0, _ 0"},
        {"bold lost", "de-DE", replaced("**{}** Wörter", "{} Wörter"),
         "de-DE: home.greet: placeholders and markup [{} {}] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [{} {}] ** 2, * 0, [[ 0, ]] 0, _ 0"},
        {"a link's brackets lost", "de-DE", replaced("[[die Bedingungen]]", "die Bedingungen"),
         "de-DE: home.link: placeholders and markup [] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [] ** 0, * 0, [[ 1, ]] 1, _ 0"},
        {"emphasis lost", "de-DE", replaced("*hier*", "hier"),
         "de-DE: home.hint: placeholders and markup [] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [] ** 0, * 2, [[ 0, ]] 0, _ 0"},
        {"a named placeholder renamed", "de-DE", replaced("zuerst {lang}", "zuerst {sprache}"),
         "de-DE: home.note: placeholders and markup [{sprache}] ** 0, * 0, [[ 0, ]] 0, _ 1, English has [{lang}] ** 0, * 0, [[ 0, ]] 0, _ 1"},
        {"underscores lost", "de-DE", replaced("_Lerne_", "Lerne"),
         "de-DE: home.note: placeholders and markup [{lang}] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [{lang}] ** 0, * 0, [[ 0, ]] 0, _ 1"},
        {"the name dropped", "de-DE", replaced("Willkommen bei Tavirol", "Willkommen"), "de-DE: home.title: drops \"Tavirol\""},
        {"a plural group as a text", "de-DE", replaced(R"({"one": "{} Wort", "other": "{} Wörter"})", R"("{} Wörter")"),
         "de-DE: words: not a plural group"},
        {"a text as an object", "de-DE", replaced(R"("Tippe *hier*")", R"({"a": "Tippe *hier*"})"),
         "de-DE: home.hint: not a text"},
        {"an object as a text", "de-DE", german(R"("home": "Start")", germanRest), "de-DE: home: a text where English has an object"},
        {"a category the locale lacks", "de-DE", replaced(R"("one": "{} Wort",)", R"("one": "{} Wort", "few": "{} Wörter",)"),
         "de-DE: words: plural categories few one other, the locale's are one other"},
        {"a category the locale needs", "ru-RU", russian(R"({"one": "{} слово", "few": "{} слова", "other": "{} слова"})"),
         "ru-RU: words: plural categories few one other, the locale's are few many one other"},
        {"a zero English lacks", "de-DE", replaced(R"({"one": "{} Wort")", R"({"zero": "Kein Wort", "one": "{} Wort")"),
         "de-DE: words: plural categories one other zero, the locale's are one other"},
        {"a Russian \"one\" stands for 21 too: it keeps the number", "ru-RU",
         russian(R"({"one": "{} слово", "few": "{} слова", "many": "{} слов", "other": "{} слова"})", "Это слово"),
         "ru-RU: these.one: placeholders and markup [] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [{}] ** 0, * 0, [[ 0, ]] 0, _ 0"},
        {"a German \"one\" keeps the number where English's does", "de-DE", replaced("{} Wort\"", "Ein Wort\""),
         "de-DE: words.one: placeholders and markup [] ** 0, * 0, [[ 0, ]] 0, _ 0, English has [{}] ** 0, * 0, [[ 0, ]] 0, _ 0"},
        {"a broken table", "de-DE", "{\"home\": ", "de-DE: (table): not a JSON object"},
    };
    // The list must hold exactly this one message, so a check that reports the same fault twice
    // fails as well. An added "zero": "Kein Wort" yields only the category message, because "zero"
    // may omit the number.
    for (const Case& c : cases) EXPECT_EQ(tableProblems(c.tag, english, c.table), QStringList{c.problem}) << c.what;
}

// The host's tables: one for each locale of the source table, each with every English key.
TEST(TranslationTablesTest, EveryHostTableHoldsTheEnglishKeysTheirMarksAndTheLocalePluralForms) {
    const QStringList tags = hostTags();
    ASSERT_TRUE(tags.contains(kEnglish)) << "the source table lists the locales";
    const auto english = hostTable(kEnglish);
    ASSERT_TRUE(english);
    QStringList problems;
    // The English table is checked against itself too. Its keys and marks match by definition
    // there, but empty texts, repeated keys and wrong plural categories still come out.
    for (const QString& tag : tags) {
        const auto table = hostTable(tag);
        // A table that cannot be opened becomes one problem in the list, and the remaining locales
        // are still checked.
        if (!table) problems << tag + QStringLiteral(": no table");
        else problems << tableProblems(tag, *english, *table);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A key given twice in one object loses every text of its first block when the table is read.
TEST(TranslationTablesTest, NoObjectOfAnyTableNamesAKeyTwice) {
    // Gathered over all locales, so a single failure message lists every repeat with its tag.
    QStringList repeated;
    for (const QString& tag : hostTags()) {
        const auto table = hostTable(tag);
        if (!table) continue;  // a missing table is the test above's
        for (const QString& key : keysGivenTwice(*table)) repeated << tag + QStringLiteral(": ") + key;
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tavirol
