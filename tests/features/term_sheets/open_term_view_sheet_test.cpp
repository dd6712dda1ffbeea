// Which sheet a request opens: the saved term, the dictionary row or the bare word.
#include "shared/components/open_term_view_sheet.h"
#include "support/run_task.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace tavirol {
namespace {

using test::runTask;

// Each call becomes one string with the sheet's kind and the term or row it was given, so
// comparing a single string checks both the route taken and the data handed over.
class RecordingSheets final : public TermSheetPresenter {
public:
    QStringList opened;
    void openInformationSheet(QObject*, const WordIsar& term, const TermInformation& information,
                              OnSuccessAddition) override {
        // The id comes from the term and the text from the information, so an information object
        // belonging to another term would show up in the string.
        opened << QStringLiteral("saved %1 %2").arg(term.id).arg(information.text);
    }
    void openSheetForDictionaryTerm(QObject*, const LanguagePair&, OnSuccessAddition,
                                    const DictionaryTerm& row) override {
        opened << QStringLiteral("row ") + row.key();
    }
    void openSheet(QObject*, OnSuccessAddition, const QString& text) override { opened << QStringLiteral("plain ") + text; }
};

// The lookups answer from two maps that a test fills, and the coroutines await nothing, so no
// timing enters the results.
class FakeSources final : public TermSheetSources {
public:
    std::map<qint64, WordIsar> terms;
    std::map<QString, DictionaryTermRef> rows;
    LanguagePair currentLanguagePair() override { return LanguagePair::fromLanguageCodes("es", "en"); }
    QCoro::Task<std::optional<WordIsar>> getTerm(qint64 id) override {
        if (auto it = terms.find(id); it != terms.end()) co_return WordIsar(it->second);  // a copy
        co_return std::nullopt;
    }
    // The whole text must match apart from case, and nothing is trimmed here. The " perro " case
    // below therefore finds term 1 only if the spaces are gone before this call. With several
    // matches the lowest id wins, since the map is ordered by id.
    QCoro::Task<std::optional<WordIsar>> getTermByText(LanguagePair, QString text) override {
        for (const auto& [id, term] : terms)
            if (term.text.compare(text, Qt::CaseInsensitive) == 0) co_return WordIsar(term);
        co_return std::nullopt;
    }
    // The contains check keeps an unknown key from being inserted by operator[]; such a key gives
    // null.
    DictionaryTermRef getWordById(const QString& key) override { return rows.contains(key) ? rows[key] : nullptr; }
};

// Without details the information stays unset, which is how a case gets a saved term that has an
// id and text but nothing to show in the information sheet.
WordIsar savedTerm(qint64 id, const QString& text, bool withDetails) {
    WordIsar w;
    w.id = id;
    w.text = text;
    if (withDetails) w.information = TermInformation::create("es", text, QStringLiteral("x"), "en");
    return w;
}

class OpenTermViewSheetProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        termSheetPresenterPod.overrideWith(sheets);
        termSheetSourcesPod.overrideWith(sources);
        // Term 2 is the one without details, so a request for it has to fall back on something
        // else.
        sources->terms = {{1, savedTerm(1, "perro", true)}, {2, savedTerm(2, "gato", false)},
                          {3, savedTerm(3, "casa", true)}};
        // The Spanish side of this row, "casa", is also the text of term 3, so the key leads to a
        // saved term. The "cat" row has "minino", which no saved term has, so that one stays a
        // dictionary row.
        sources->rows["house"] = std::make_shared<DictionaryTerm>(
            QStringLiteral("house"), QStringLiteral("house"), QHash<QString, QString>{{"es", "casa"}});
        sources->rows["cat"] = std::make_shared<DictionaryTerm>(
            QStringLiteral("cat"), QStringLiteral("cat"), QHash<QString, QString>{{"es", "minino"}});
    }
    // Runs one request and returns what it opened, or an empty string if nothing did. Clearing the
    // record first lets one fixture serve many cases. With mounted false the context keeps its
    // default, which stands for a screen that is gone.
    QString open(const QString& text, std::optional<QString> key, std::optional<qint64> termId, bool mounted = true) {
        sheets->opened.clear();
        QObject screen;
        OpenTermViewSheetParams p;
        if (mounted) p.context = &screen;
        p.text = text;
        p.dictionaryWordId = std::move(key);
        p.termId = termId;
        runTask(openTermViewSheetProvider(std::move(p)));
        // Joining means that two sheets opened by one request give "a, b" and fail a case that
        // expects one.
        return sheets->opened.join(QStringLiteral(", "));
    }
    std::shared_ptr<RecordingSheets> sheets = std::make_shared<RecordingSheets>();
    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
};

TEST_F(OpenTermViewSheetProviderTest, ChoosesTheSavedTermTheRowOrTheBareWord) {
    struct Case {
        const char* what;
        QString text;
        std::optional<QString> key;
        std::optional<qint64> termId;
        QString opened;
    };
    // The cases fix the order of preference. Id 1 beats the key "cat"; id 2 has no details, so the
    // same key decides; a key without a row gives way to the text. Text is expected trimmed, as "
    // lobo " opens "plain lobo", and blank text counts as none.
    const std::vector<Case> cases{
        {"term id with details, key too", "", QStringLiteral("cat"), 1, "saved 1 perro"},
        {"term id without details, key of a row", "", QStringLiteral("cat"), 2, "row cat"},
        {"key whose row text is a saved term", "", QStringLiteral("house"), std::nullopt, "saved 3 casa"},
        {"text of a saved term", " perro ", std::nullopt, std::nullopt, "saved 1 perro"},
        {"text that matches nothing", " lobo ", std::nullopt, std::nullopt, "plain lobo"},
        {"unknown key and a text", "lobo", QStringLiteral("wolf"), std::nullopt, "plain lobo"},
        {"empty text, no key", "  ", std::nullopt, std::nullopt, ""},
        {"unknown term id, nothing else", "", std::nullopt, 99, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.text, c.key, c.termId), c.opened) << c.what;
}

// The three requests would take the saved term, row and bare word routes if a screen were there,
// so each route is checked for the missing context.
TEST_F(OpenTermViewSheetProviderTest, NothingOpensOnceTheScreenIsGone) {
    EXPECT_EQ(open("perro", std::nullopt, 1, false), "");
    EXPECT_EQ(open("", QStringLiteral("cat"), std::nullopt, false), "");
    EXPECT_EQ(open("lobo", std::nullopt, std::nullopt, false), "");
}

}  // namespace
}  // namespace tavirol
