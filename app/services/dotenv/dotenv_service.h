#pragma once
// Read-only access to the environment file ".env" that the host application ships as an
// asset: the backend addresses, the older backend's anonymous key, the legal links and
// one developer switch. Loaded once by the one-time initialisation; read synchronously
// afterwards. Values are never logged; the secret ones are handed to the log masking.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>
#include <stdexcept>

namespace tavirol {

enum class DotenvVariable {
    privacyPolicyUrl,
    tosUrl,
    apiUrl,
    apiAnonKey,
    debugDisableSupabase,
    publicApiUrl,
};

namespace DotenvVariables {
// Every variable, in declaration order.
const std::vector<DotenvVariable>& all();
// The variable's name in the file ("API_URL").
QString name(DotenvVariable v);
// All variable names, in declaration order.
QStringList keys();
// Required: the name does not begin with "DEBUG_".
bool isRequired(DotenvVariable v);
// "DotenvVariable." followed by the value's name.
QString toString(DotenvVariable v);
}  // namespace DotenvVariables

// The reader's errors.
class DotenvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class DotenvFileNotFoundError : public DotenvError {
public:
    explicit DotenvFileNotFoundError(const QString& path);
};
class DotenvEmptyFileError : public DotenvError {
public:
    explicit DotenvEmptyFileError(const QString& path);
};
class DotenvNotInitializedError : public DotenvError {
public:
    DotenvNotInitializedError();
};
// "Missing required environment variables".
class DotenvMissingVariablesError : public DotenvError {
public:
    DotenvMissingVariablesError();
};

class DotenvService {
public:
    // The environment file of the host: "<host assets>/.env".
    static QString defaultFilePath();

    // Loads the file (the host's by default) and checks the required variables. Throws
    // DotenvFileNotFoundError / DotenvEmptyFileError when the file is missing or empty,
    // and DotenvMissingVariablesError when a required variable is missing or empty (the
    // loaded variables stay readable then).
    static QCoro::Task<void> load(QString filePath = {});
    // The same, synchronously.
    static void loadSync(const QString& filePath = {});
    // Parses text in the environment-file syntax (the check of required variables
    // included), as if it had been read from a file.
    static void loadFromText(const QString& text);

    static bool isLoaded();

    // The variable's text, or "" when the file does not define it. Throws
    // DotenvNotInitializedError before a load has completed.
    static QString get(DotenvVariable variable);
    static QString get(const QString& name);

    // No value when the variable is missing, reads "null" or reading fails; else whether
    // the text is exactly "true".
    static std::optional<bool> getBool(DotenvVariable variable);

    // The older backend is on unless "DEBUG_DISABLE_SUPABASE" reads exactly "true".
    static bool isSupabaseApiEnabled();

    // Forgets everything loaded (tests).
    static void reset();
};

// The dotenv syntax: "NAME=value" per line, optional "export ", single or double quotes,
// "$NAME" and "${NAME}" references inside unquoted and double-quoted values, "#" comments.
// Exposed for tests.
std::vector<std::pair<QString, QString>> parseDotenv(const QString& text);

}  // namespace tavirol
