#pragma once
// What the backend clients need from services that live elsewhere: the device identifier,
// the device's time zone and preferred locale, and the translation of a message key. Each
// comes through a small interface with a provider; the user-document and localisation
// layers put their own in place. The signed-in user and its ID token are currentUserPod()
// (base/session/current_user.h).
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tavirol {

// This device's identifier for the application's vendor; empty when the platform gives none.
class DeviceIdSource {
public:
    virtual ~DeviceIdSource() = default;
    virtual QCoro::Task<QString> deviceId() = 0;
};

// A locale as language, script and region codes ("pt", "", "BR").
struct LocaleParts {
    QString languageCode;
    QString scriptCode;
    QString countryCode;
    bool operator==(const LocaleParts&) const = default;
};

// The device's time zone and the first locale of the system's list.
class DeviceContextSource {
public:
    virtual ~DeviceContextSource() = default;
    virtual QString timeZoneName() const = 0;  // IANA name, "Europe/Paris"
    virtual LocaleParts preferredLocale() const = 0;
};

// Resolves a translation key in the current interface language.
class UiTranslator {
public:
    virtual ~UiTranslator() = default;
    virtual QString translate(const QString& key) const = 0;
};

// Defaults until the real services are plugged in: no device id, the system's zone and
// locale, keys translated as themselves.
class EmptyDeviceIdSource final : public DeviceIdSource {
public:
    QCoro::Task<QString> deviceId() override;
};

class SystemDeviceContextSource final : public DeviceContextSource {
public:
    QString timeZoneName() const override;
    LocaleParts preferredLocale() const override;
};

class KeyUiTranslator final : public UiTranslator {
public:
    QString translate(const QString& key) const override { return key; }
};

extern const Pod<DeviceIdSource> deviceIdSourcePod;
extern const Pod<DeviceContextSource> deviceContextSourcePod;
extern const Pod<UiTranslator> uiTranslatorPod;

// Parses a BCP 47 tag or a POSIX name ("pt-BR", "zh_Hant_TW", "iw-IL") into its parts.
LocaleParts parseLocaleTag(const QString& tag);

// The current form of a language code: deprecated codes are replaced by their preferred
// value (iw -> he, in -> id, ji -> yi, jw -> jv, mo -> ro).
QString canonicalLanguageCode(const QString& code);

}  // namespace tavirol
