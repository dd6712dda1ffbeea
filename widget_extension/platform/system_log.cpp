/*
 * Holds the log open for the object's lifetime; each text is an argument to "%s", so percent signs
 * in it stay plain text.
 */
#include "system_log.h"

#include <syslog.h>

namespace tavirol::widget {

Syslog::Syslog() { ::openlog("TavirolWidgetExtension", LOG_PID | LOG_PERROR, LOG_USER); }

Syslog::~Syslog() { ::closelog(); }

void Syslog::write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    ::syslog(LOG_NOTICE, "%s", bytes.constData());
}

}  // namespace tavirol::widget
