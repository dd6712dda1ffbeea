#pragma once
// The observer of one navigator: it logs every change of the top page and reports a
// screen view when the new top is a route.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavirol {

class AppNavigationObserver {
public:
    explicit AppNavigationObserver(QString routerName) : routerName_(std::move(routerName)) {}

    const QString& routerName() const { return routerName_; }

    // The line logged for a change of the top page. A missing name is written "null";
    // so is the stack when the observer is not attached to a navigator.
    static QString changeTopLine(const std::optional<QString>& previousName, const std::optional<QString>& newName,
                                 const std::optional<QStringList>& stack, const QString& routerName);

    // Logs the change and reports a screen view for route names.
    void didChangeTop(const std::optional<QString>& newName, const std::optional<QString>& previousName,
                      const std::optional<QStringList>& stack,
                      const std::function<void(const QString&)>& reportScreenView) const;

private:
    QString routerName_;
};

}  // namespace tavirol
