#pragma once
// Fakes of what the backend clients read from elsewhere: the signed-in user's ID token,
// the device id, the device's zone and locale, and translations.
#include "api/client_environment.h"
#include "base/session/current_user.h"
#include "support/fake_package_info.h"

#include <QHash>
#include <optional>

namespace tavirol::test {

// The ID tokens of a signed-in user; sign it in with
// currentUserPod().signIn(SignedInUser{.uid = ..., .idTokens = source}).
class FakeIdTokenSource final : public IdTokenSource {
public:
    QString token;                // given for a plain request
    QStringList refreshedTokens;  // given in turn for forced renewals (last repeats)
    int forcedRefreshes = 0;

    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh) override {
        // A copy: QCoro's promise moves from an lvalue of another type than the task's.
        if (!forceRefresh) co_return std::optional<QString>(token);
        const int i = forcedRefreshes++;
        if (refreshedTokens.isEmpty()) co_return token;
        co_return refreshedTokens.at(std::min<int>(i, refreshedTokens.size() - 1));
    }
};

class FakeDeviceIdSource final : public DeviceIdSource {
public:
    QString id;
    // A copy: QCoro's promise moves from a non-const lvalue, which would empty `id`.
    QCoro::Task<QString> deviceId() override { co_return QString(id); }
};

class FakeDeviceContextSource final : public DeviceContextSource {
public:
    QString zone = QStringLiteral("Europe/Paris");
    LocaleParts locale{QStringLiteral("en"), {}, QStringLiteral("US")};
    QString timeZoneName() const override { return zone; }
    LocaleParts preferredLocale() const override { return locale; }
};

class FakeUiTranslator final : public UiTranslator {
public:
    QHash<QString, QString> texts;
    QString translate(const QString& key) const override { return texts.value(key, key); }
};

// The client's device, package and translator sources as fakes, as every backend test binds them.
inline void bindFakeClientSources() {
    deviceIdSourcePod.overrideWith(std::make_shared<FakeDeviceIdSource>());
    deviceContextSourcePod.overrideWith(std::make_shared<FakeDeviceContextSource>());
    uiTranslatorPod.overrideWith(std::make_shared<FakeUiTranslator>());
    packageInfoSourcePod.overrideWith(std::make_shared<FakePackageInfoSource>());
}

}  // namespace tavirol::test
