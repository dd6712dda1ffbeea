/*
 * Loads small env files into the shared dotenv service and checks what it reads back, which error
 * each bad file raises and how the debug switch is interpreted. The fixture writes each text to a
 * temporary file, which then goes through load() or loadSync(). The service keeps its values
 * between calls, so the order of loads and reads within a test matters. The parser and the
 * variable table are tested directly, without a file.
 */
#include "services/dotenv/dotenv_service.h"
#include "services/logger/sensitive_encoder.h"
#include "support/qt_printers.h"
#include "support/temp_dir_fixture.h"

#include <QFile>
#include <QCoroTask>

namespace tavirol {
namespace {

// Holds the required variables and no DEBUG_ one. The failure test cuts out the last line by its
// exact text, so the two have to change together.
const char* kComplete =
    "PRIVACY_POLICY_URL=http://127.0.0.1/privacy\n"
    "TOS_URL=http://127.0.0.1/terms\n"
    "API_URL=http://127.0.0.1:8080\n"
    "API_ANON_KEY=anon-key-value\n"
    "TAVIROL_API_URL=http://127.0.0.1:8081\n";

class DotenvServiceTest : public test::TempDirTest {
protected:
    // Reuses one file name, so each call overwrites the text of the call before.
    QString writeEnv(const QByteArray& text) {
        const QString p = path(QStringLiteral("env"));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return p;
    }
};

TEST_F(DotenvServiceTest, LoadsTheFileAndReadsVariables) {
    QCoro::waitFor(dotenvServicePod().load(writeEnv(kComplete)));
    EXPECT_TRUE(dotenvServicePod().isLoaded());
    EXPECT_EQ(dotenvServicePod().get(DotenvVariable::publicApiUrl), "http://127.0.0.1:8081");
    EXPECT_EQ(dotenvServicePod().get(QStringLiteral("API_ANON_KEY")), "anon-key-value");
    // After a load, an unknown name reads as empty text; only before a load does get() throw.
    EXPECT_EQ(dotenvServicePod().get(QStringLiteral("NOT_THERE")), "");
    EXPECT_TRUE(dotenvServicePod().isSupabaseApiEnabled());
}

TEST_F(DotenvServiceTest, MissingOrEmptyRequiredVariableFailsButKeepsValuesReadable) {
    // Absent, empty and quoted empty all count as missing.
    for (const QByteArray& tail : {QByteArray(""), QByteArray("TAVIROL_API_URL=\n"), QByteArray("TAVIROL_API_URL=''\n")}) {
        QByteArray text = QByteArray(kComplete).replace("TAVIROL_API_URL=http://127.0.0.1:8081\n", "") + tail;
        try {
            dotenvServicePod().loadSync(writeEnv(text));
            ADD_FAILURE() << "no failure for " << tail.constData();
        } catch (const DotenvMissingVariablesError& e) {
            EXPECT_STREQ(e.what(), "Missing required environment variables");
        }
        // The values are stored although the load threw: in the first round no earlier load could
        // have supplied this one.
        EXPECT_EQ(dotenvServicePod().get(DotenvVariable::apiUrl), "http://127.0.0.1:8080");
    }
    // A DEBUG_ variable is never required.
    EXPECT_NO_THROW(dotenvServicePod().loadSync(writeEnv(kComplete)));
}

TEST_F(DotenvServiceTest, MissingEmptyFileAndReadsBeforeLoadFail) {
    // Holds only while nothing has been loaded into the service, so a successful load must not be
    // placed above it.
    EXPECT_THROW(dotenvServicePod().get(DotenvVariable::apiUrl), DotenvNotInitializedError);
    // Unlike get(), getBool() does not throw before a load; it answers that there is no value.
    EXPECT_EQ(dotenvServicePod().getBool(DotenvVariable::debugDisableSupabase), std::nullopt);
    EXPECT_THROW(dotenvServicePod().loadSync(path(QStringLiteral("nope"))), DotenvFileNotFoundError);
    // The failed load of a file that does not exist leaves the service as uninitialized as before.
    EXPECT_THROW(dotenvServicePod().get(DotenvVariable::apiUrl), DotenvNotInitializedError);
    // A file of nothing but whitespace counts as empty, which is a different error from missing
    // variables.
    EXPECT_THROW(dotenvServicePod().loadSync(writeEnv("  \n")), DotenvEmptyFileError);
}

TEST_F(DotenvServiceTest, DebugSwitchReadsOnlyExactTrue) {
    // value is what getBool() reads, enabled what follows from it: the API is off only for a value
    // of true. "True" and "1" read as false, an empty value too, while "null" reads like an absent
    // line.
    struct Case { const char* line; std::optional<bool> value; bool enabled; };
    const Case cases[] = {
        {"DEBUG_DISABLE_SUPABASE=true\n", true, false},
        {"DEBUG_DISABLE_SUPABASE=True\n", false, true},
        {"DEBUG_DISABLE_SUPABASE=1\n", false, true},
        {"DEBUG_DISABLE_SUPABASE=false\n", false, true},
        {"DEBUG_DISABLE_SUPABASE=\n", false, true},
        {"DEBUG_DISABLE_SUPABASE=null\n", std::nullopt, true},
        {"", std::nullopt, true},
    };
    for (const auto& c : cases) {
        dotenvServicePod().loadSync(writeEnv(QByteArray(kComplete) + c.line));
        EXPECT_EQ(dotenvServicePod().getBool(DotenvVariable::debugDisableSupabase), c.value) << c.line;
        EXPECT_EQ(dotenvServicePod().isSupabaseApiEnabled(), c.enabled) << c.line;
    }
}

TEST(DotenvParserTest, Syntax) {
    // One line per rule: comments, blank lines and lines without "=" are dropped, "export" and the
    // carriage return are cut off. $HOST is replaced in bare and double-quoted values, but stays
    // as written in single quotes or after a backslash.
    const auto parsed = parseDotenv(QStringLiteral(
        "# comment\n"
        "\n"
        "export HOST=127.0.0.1\r\n"
        "URL=http://$HOST:80 # trailing comment\n"
        "BRACED=\"${HOST}/x\"\n"
        "SINGLE='$HOST stays'\n"
        "ESCAPED=\"a \\\"q\\\" \\$HOST\"\n"
        "not a line\n"
        "EMPTY=\n"));
    // A list of pairs, not a map, so the order of the file is checked too.
    const std::vector<std::pair<QString, QString>> expected = {
        {"HOST", "127.0.0.1"}, {"URL", "http://127.0.0.1:80"},   {"BRACED", "127.0.0.1/x"},
        {"SINGLE", "$HOST stays"}, {"ESCAPED", "a \"q\" $HOST"}, {"EMPTY", ""},
    };
    EXPECT_EQ(parsed, expected);
}

TEST_F(DotenvServiceTest, AnonymousKeyIsMaskedInLogTexts) {
    dotenvServicePod().loadSync(writeEnv(kComplete));
    // The test names the key to the masking only by loading the file, so loading must be what
    // makes it known there.
    EXPECT_EQ(sanitizeSensitive(QStringLiteral("key anon-key-value sent")), "key ************** sent");
}

TEST(DotenvVariableTest, NamesAndForms) {
    // The comparison covers order as well, so a new variable has to be added here at its place.
    EXPECT_EQ(DotenvVariables::keys(), QStringList({"PRIVACY_POLICY_URL", "TOS_URL", "API_URL", "API_ANON_KEY",
                                                    "DEBUG_DISABLE_SUPABASE", "TAVIROL_API_URL", "PUBLIC_DECK_LINK_URL"}));
    // Neither of these two is in kComplete, which still loads without an error.
    EXPECT_FALSE(DotenvVariables::isRequired(DotenvVariable::publicDeckLinkUrl));
    EXPECT_FALSE(DotenvVariables::isRequired(DotenvVariable::debugDisableSupabase));
    EXPECT_TRUE(DotenvVariables::isRequired(DotenvVariable::apiAnonKey));
    EXPECT_EQ(DotenvVariables::toString(DotenvVariable::tosUrl), "DotenvVariable.tosUrl");
}

}  // namespace
}  // namespace tavirol
