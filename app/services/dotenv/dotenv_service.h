#pragma once
// Read-only access to the environment file ".env" that the host application ships as an
// asset: the backend addresses, the older backend's anonymous key, the legal links and
// one developer switch. Loaded once by the one-time initialisation; read synchronously
// afterwards. Values are never logged; the secret ones are handed to the log masking.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoroTask>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tavirol {

enum class DotenvVariable {
    privacyPolicyUrl,
    tosUrl,
    apiUrl,
    apiAnonKey,
    debugDisableSupabase,
    publicApiUrl,
    // The legacy deck link address: https, ending in "id=" (optional).
    publicDeckLinkUrl,
};

namespace DotenvVariables {
// Every variable, in declaration order.
const std::vector<DotenvVariable>& all();
// The variable's name in the file ("API_URL").
QString name(DotenvVariable v);
// All variable names, in declaration order.
QStringList keys();
// Required: the name does not begin with "DEBUG_", and it is not the legacy deck link address.
bool isRequired(DotenvVariable v);
// "DotenvVariable." followed by the value's name.
QString toString(DotenvVariable v);
}  // namespace DotenvVariables

// The reader's errors.
class DotenvError : public AppError {
public:
    using AppError::AppError;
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
    QCoro::Task<void> load(QString filePath = {});
    // The same, synchronously.
    void loadSync(const QString& filePath = {});
    // Parses text in the environment-file syntax (the check of required variables
    // included), as if it had been read from a file.
    void loadFromText(const QString& text);

    bool isLoaded() const;

    // The variable's text, or "" when the file does not define it. Throws
    // DotenvNotInitializedError before a load has completed.
    QString get(DotenvVariable variable) const;
    QString get(const QString& name) const;

    // No value when the variable is missing, reads "null" or reading fails; else whether
    // the text is exactly "true".
    std::optional<bool> getBool(DotenvVariable variable) const;

    // The older backend is on unless "DEBUG_DISABLE_SUPABASE" reads exactly "true".
    bool isSupabaseApiEnabled() const;

private:
    void forget();

    mutable QMutex mutex_;
    QHash<QString, QString> values_;
    bool loaded_ = false;
};

extern const Pod<DotenvService> dotenvServicePod;

// The dotenv syntax: "NAME=value" per line, optional "export ", single or double quotes,
// "$NAME" and "${NAME}" references inside unquoted and double-quoted values, "#" comments.
// Exposed for tests.
std::vector<std::pair<QString, QString>> parseDotenv(const QString& text);

}  // namespace tavirol
