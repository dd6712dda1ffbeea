/*
 * Loads the cloud app's options from a JSON file and keeps them in memory once the app is started.
 * fromFile reports a bad file or value under one CloudError code; initializeDefault then stores
 * the options and sets the flag from which appNames answers. No connection is opened here.
 */
#include "platform/cloud_app.h"

#include "platform/cloud_common.h"
#include "services/logger/sensitive_encoder.h"

#include <QFile>

namespace tavirol {

const Pod<CloudApp> cloudAppPod;

namespace {
CloudError optionsError(const QString& what) {
    return CloudError(QStringLiteral("failed-precondition"), QStringLiteral("cloud options: ") + what);
}
}  // namespace

CloudAppOptions CloudAppOptions::fromFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) throw optionsError(QStringLiteral("the settings file is missing"));
    if (!file.open(QIODevice::ReadOnly)) throw optionsError(QStringLiteral("the settings file cannot be read"));
    const QByteArray bytes = file.readAll();
    // With exceptions switched off, a syntax error yields a discarded value, so broken JSON and a
    // top-level array end in the same error below.
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw optionsError(QStringLiteral("the settings file holds no JSON object"));
    // An absent key and an explicit null count as the same: an error if required, otherwise an
    // empty string. Trimming comes before the emptiness check, so a required value of two spaces
    // fails, and a number fails even for an optional key.
    auto text = [&](const char* key, bool required) {
        const auto it = doc.find(key);
        if (it == doc.end() || it->is_null()) {
            if (required) throw optionsError(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
            return QString();
        }
        if (!it->is_string()) throw optionsError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
        const QString value = QString::fromStdString(it->get<std::string>()).trimmed();
        if (required && value.isEmpty()) throw optionsError(QStringLiteral("\"%1\" is empty").arg(QLatin1String(key)));
        return value;
    };
    CloudAppOptions o;
    o.apiKey = text("apiKey", true);
    o.appId = text("appId", true);
    o.messagingSenderId = text("messagingSenderId", false);
    o.projectId = text("projectId", true);
    o.storageBucket = text("storageBucket", false);
    o.androidClientId = text("androidClientId", false);
    o.iosClientId = text("iosClientId", false);
    o.iosBundleId = text("iosBundleId", false);
    return o;
}

QStringList DesktopCloudApp::appNames() const {
    return started_ ? QStringList{QStringLiteral("[DEFAULT]")} : QStringList{};
}

QCoro::Task<void> DesktopCloudApp::initializeDefault(CloudAppOptions options) {
    // The key is masked in every later log line, whatever its form.
    maskedSecretsPod().add(options.apiKey);
    // Must stay after the masking: once moved from, options.apiKey can't be relied on.
    options_ = std::move(options);
    started_ = true;
    co_return;
}

}  // namespace tavirol
