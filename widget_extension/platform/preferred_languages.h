#pragma once
#include <QStringList>

namespace tavirol::widget {

// The device's preferred languages, most preferred first, as language tags ("de-AT").
class PreferredLanguages {
public:
    virtual ~PreferredLanguages() = default;
    virtual QStringList languages() const = 0;
};

// The desktop's list: QLocale::uiLanguages() of the system locale, which follows LANGUAGE
// and LANG.
class SystemPreferredLanguages final : public PreferredLanguages {
public:
    QStringList languages() const override;
};

}  // namespace tavirol::widget
