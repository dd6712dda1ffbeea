/*
 * Sends word reports to a scripted backend and compares the recorded JSON with the expected body,
 * first by value and then as text, so that the order of the keys counts too. A second test checks
 * that a failed send is logged and reaches the caller as an HTTP exception.
 */
#include "api/api_test_base.h"
#include "api/word_reports/word_reports_api.h"

namespace tavirol::test {
namespace {

using WordReportsApiTest = ApiTest;

const std::string kWordReportsPath = "/api/v1/public/word-reports";

TEST_F(WordReportsApiTest, TheBodyListsIssuesInTableOrderAndLeavesOutEmptyTexts) {
    // Scripted once, ahead of the loop: the same 204 serves all the cases.
    backend.script("POST", kWordReportsPath, ScriptedAnswer::empty(204));
    struct Case {
        const char* name;
        WordReportRequest request;
        Json body;
    };
    // Issues are sorted, so {example, translation} goes out as translation first, and "issue"
    // repeats that first entry; with no issues the array stays but "issue" is left out. Texts are
    // trimmed, and one that ends up empty loses its key, while translation_language stays.
    const std::vector<Case> cases{
        {"chosen example then translation",
         {{WordReportIssue::example, WordReportIssue::translation}, " bank ", "en-US", " banco ", "es-ES", "  wrong  ", 42},
         Json::parse(R"({"issues":["translation","example"],"issue":"translation","comment":"wrong","word":"bank",
                         "word_language":"en-US","translation":"banco","translation_language":"es-ES","sense_id":42})")},
        {"blank comment, no translation, no sense",
         {{WordReportIssue::other}, "bank", "en-US", "  ", "es-ES", "   ", std::nullopt},
         Json::parse(R"({"issues":["other"],"issue":"other","word":"bank","word_language":"en-US",
                         "translation_language":"es-ES"})")},
        {"no issue",
         {{}, "bank", "en-US", "banco", "es-ES", "", std::nullopt},
         Json::parse(R"({"issues":[],"word":"bank","word_language":"en-US","translation":"banco",
                         "translation_language":"es-ES"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(wordReportsApiPod().sendReport(c.request));
        const auto sent = backend.lastRequest().jsonBody();
        EXPECT_EQ(sent, c.body);
        EXPECT_EQ(sent.dump(), c.body.dump());  // the keys in their order
    }
}

TEST_F(WordReportsApiTest, AFailureIsLoggedAndPassedOnWithItsStatus) {
    backend.script("POST", kWordReportsPath, ScriptedAnswer::errorBody(429, "too_many", "slow down"));
    const auto e = failureOf<HttpException>(wordReportsApiPod().sendReport({{WordReportIssue::meaning}, "x", "en-US"}));
    EXPECT_EQ(e.statusCode(), 429);
    EXPECT_TRUE(logText().contains("Failed to send a word report"));
}

}  // namespace
}  // namespace tavirol::test
