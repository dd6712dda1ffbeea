/*
 * Hands each translation request on to the shared i18n service and relays that service's locale
 * change as its own signal, which is what makes QML bindings that read `locale` run again.
 */
#include "main/i18n_backend.h"

#include "services/i18n/i18n_service.h"
#include "shared/extensions/string_ext.h"

namespace tavirol {

I18nBackend::I18nBackend(QObject* parent) : QObject(parent) {
    connect(i18nServicePod.get().get(), &I18nService::localeChanged, this, &I18nBackend::localeChanged);
}

QString I18nBackend::locale() const { return i18nServicePod().currentLocale().tag(); }

QString I18nBackend::translate(const QString& key) const { return i18nServicePod().translate(key); }

QString I18nBackend::translateCapitalized(const QString& key) const {
    // The key is translated first and the resulting text capitalized, so the lookup still sees the
    // key unchanged.
    return StringExt::capitalize(translate(key));
}

QString I18nBackend::translateWith(const QString& key, const QStringList& args) const {
    return i18nServicePod().translate(key, args);
}

QString I18nBackend::translatePlural(const QString& key, double count, const QStringList& args) const {
    return i18nServicePod().translatePlural(key, count, args);
}

}  // namespace tavirol
