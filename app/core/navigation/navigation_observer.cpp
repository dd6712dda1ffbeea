/*
 * Formats and logs each change of a navigator's top page, and first passes the new name to a
 * callback when it is a route's name.
 */
#include "core/navigation/navigation_observer.h"

#include "core/navigation/route_name.h"
#include "services/logger/logger_service.h"

namespace tavirol {

QString AppNavigationObserver::changeTopLine(const std::optional<QString>& previousName,
                                             const std::optional<QString>& newName,
                                             const std::optional<QStringList>& stack, const QString& routerName) {
    const QString null = QStringLiteral("null");
    // An absent stack gives "[null]" and an empty one "[]". A full line reads "change_top: home ->
    // profile. stack: [home, profile], router: main".
    return QStringLiteral("change_top") + QStringLiteral(": ") + previousName.value_or(null) + QStringLiteral(" -> ") +
           newName.value_or(null) + QStringLiteral(". ") + QStringLiteral("stack: [") +
           (stack ? stack->join(QStringLiteral(", ")) : null) + QStringLiteral("], router: ") + routerName;
}

void AppNavigationObserver::didChangeTop(const std::optional<QString>& newName,
                                         const std::optional<QString>& previousName,
                                         const std::optional<QStringList>& stack,
                                         const std::function<void(const QString&)>& reportScreenView) const {
    static const DevLogger log(QStringLiteral("navigation"));
    if (newName && RouteNames::fromStringName(*newName) && reportScreenView) {
        // The callback runs before the log line is written, so an exception escaping here would
        // lose that line and reach the caller.
        try {
            reportScreenView(*newName);
        } catch (...) {
            // errors of the screen report are ignored
        }
    }
    log.info(changeTopLine(previousName, newName, stack, routerName_));
}

}  // namespace tavirol
