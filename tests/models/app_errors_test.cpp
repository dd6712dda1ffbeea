// Every failure the application throws is an AppError: a view model that catches AppError
// sees each of them, reads the key to show, and logs the same text as before.
#include "api/api_json.h"
#include "api/http/http_client.h"
#include "api/profile/username_source.h"
#include "api/treats/treats_models.h"
#include "api/user_data/user_data_models.h"
#include "base/errors/app_error.h"
#include "platform/key_value_store.h"
#include "platform/share_sheet.h"
#include "shared/models/language_pair.h"
#include "shared/models/learning_course.h"
#include "shared/models/word_list.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>
#include <functional>

namespace tavirol {
namespace {

// One loop runs the whole table: each row raises its failure, and the handler takes it by
// reference to the base type, so the derived object is not sliced and what() still gives the text
// of the class that was thrown.
TEST(AppErrorFamilies, EachIsCaughtAsAppErrorWithItsTextAndTheUnknownKey) {
    struct Case {
        const char* name;
        // Some rows throw a finished exception, while others call the code that detects the fault:
        // requiredString on an empty object, validateName on an empty name, fromString on three
        // parts. Those rows also pin the text composed at the throwing place.
        std::function<void()> raise;
        const char* what;
    };
    // Two rows show text derived from the arguments: StreakFreezeFailure::limit gives
    // "StreakFreezeFailure.limit" with the numbers 1 and 3 left out, and "en", "es", "there" give
    // "DuplicateCourseException: there (en -> es)".
    const Case cases[] = {
        {"FormatException", [] { throw FormatException(QStringLiteral("Unexpected username response: 1")); },
         "Unexpected username response: 1"},
        {"JsonReadException", [] { json::requiredString(Json::object(), "name"); }, R"(missing required "name")"},
        {"ArgumentException", [] { throw ArgumentException(QStringLiteral("Batch sync request cannot be empty")); },
         "Batch sync request cannot be empty"},
        {"StateException", [] { throw StateException(QStringLiteral("Invalid PUBLIC_API_URL: x")); },
         "Invalid PUBLIC_API_URL: x"},
        {"HttpException",
         [] { throw HttpException(HttpFailureKind::badResponse, QStringLiteral("401 error"), HttpRequest{}); },
         "401 error"},
        {"StreakFreezeError", [] { throw StreakFreezeError(StreakFreezeFailure::limit, 1, 3); },
         "StreakFreezeFailure.limit"},
        {"DuplicateCourseException",
         [] { throw DuplicateCourseException(QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("there")); },
         "DuplicateCourseException: there (en -> es)"},
        {"UsernameRequestException", [] { throw UsernameRequestException(QStringLiteral("Name taken")); }, "Name taken"},
        {"StartupBootstrapFailed", [] { throw StartupBootstrapFailed(); }, "Start-up bootstrap failed"},
        {"WordListException", [] { WordList::validateName(QString()); }, "Name cannot be empty"},
        {"InvalidCourseKeyError", [] { throw InvalidCourseKeyError(QStringLiteral("en")); },
         "Invalid learning course key: en"},
        {"InvalidLanguagePairError", [] { LanguagePair::fromString(QStringLiteral("a_b_c")); },
         "Invalid language pair string: a_b_c"},
        {"KeyValueStoreError", [] { throw KeyValueStoreError("preference is not a bool: k"); },
         "preference is not a bool: k"},
        {"PlatformShareError", [] { throw PlatformShareError(QStringLiteral("io"), QStringLiteral("Cannot copy f")); },
         "Cannot copy f"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // ADD_FAILURE is not fatal, so the remaining rows still run.
            ADD_FAILURE() << c.name << " did not throw";
        } catch (const AppError& e) {
            // EXPECT_STREQ compares characters; EXPECT_EQ on two C strings would compare their
            // addresses.
            EXPECT_STREQ(e.what(), c.what) << c.name;
            EXPECT_EQ(e.detail(), QString::fromUtf8(c.what)) << c.name;
            EXPECT_EQ(e.key(), AppError::kUnknownKey) << c.name;
            // The free function must agree with the member for the same error, since callers may
            // read the key either way.
            EXPECT_EQ(errorKeyOf(e), AppError::kUnknownKey) << c.name;
        } catch (const std::exception& e) {
            // This handler turns a foreign std::exception into a failure of its own row, so the
            // loop goes on to the next one.
            ADD_FAILURE() << c.name << " is no AppError: " << e.what();
        }
    }
}

}  // namespace
}  // namespace tavirol
