// The one test source that knows absolute paths: it is compiled alone, so every other test
// source stays the same in any clone of a commit and a compiler cache filled by one clone
// serves another.
#include "support/build_paths.h"

#include <QDir>

namespace tavirol::test {

namespace {
// Read before any test moves HOME and XDG_DATA_HOME into its own folder.
const QString builtDictionary = [] {
    const QString named = qEnvironmentVariable("TAVIROL_DICTIONARY");
    if (!named.isEmpty()) return named;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Tavirol/dictionaries/dictionary.sqlite");
}();
const bool builtDictionaryNamed = !qEnvironmentVariable("TAVIROL_DICTIONARY").isEmpty();
}  // namespace

QString sourceDir() { return QStringLiteral(TAVIROL_SOURCE_DIR); }
QString hostAssetsDir() { return QStringLiteral(TAVIROL_HOST_ASSETS_DIR); }
QString hostProgram() { return QStringLiteral(TAVIROL_HOST_PROGRAM); }
QString devBackendProgram() { return QStringLiteral(TAVIROL_DEV_BACKEND_EXE); }
QString twoDevicesDriverProgram() { return QStringLiteral(TAVIROL_TWO_DEVICES_DRIVER); }
QString builtDictionaryFile() { return builtDictionary; }
bool builtDictionaryRequired() { return builtDictionaryNamed; }

}  // namespace tavirol::test
