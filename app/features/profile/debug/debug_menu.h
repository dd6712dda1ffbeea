#pragma once
// The debug menu of staff and testers: the gate that decides whether the profile tab's
// settings menu gets the debug row, and the sheet of tools it opens.
//
// Every build type has the menu and the deck seeding; the gate alone decides who sees it.
// The menu is allowed when the profile's debug flag is on, when the installer store's name
// contains "test", or when the signed-in account's e-mail is exactly an entry of the build's e-mail list (the CMake setting
// TAVIROL_DEBUG_WHITELIST, entries separated by ";" or ",", empty by default). Each time it
// becomes allowed the phone is marked as a tester phone.
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

class SettingsMenuModel;
struct UiLanguage;

// The account e-mail addresses that get the menu.
const QStringList& whiteList();
// Splits the build's setting into entries (trimmed, empty ones dropped).
QStringList parseWhiteList(const QString& setting);

struct DebugMenuInputs {
    bool profileFlag = false;
    bool testStore = false;
    std::optional<QString> email;
    QStringList whiteList;
};
bool debugMenuAllowed(const DebugMenuInputs& inputs);

// What the gate reads, and the tester mark it sets.
class DebugMenuSources : public QObject {
    Q_OBJECT
public:
    virtual bool profileFlag() const = 0;
    virtual bool testStore() = 0;
    virtual std::optional<QString> accountEmail() const = 0;
    virtual void markTester() = 0;

signals:
    void changed();
};

class LiveDebugMenuSources final : public DebugMenuSources {
    Q_OBJECT
public:
    LiveDebugMenuSources();
    bool profileFlag() const override;
    bool testStore() override;
    std::optional<QString> accountEmail() const override;
    void markTester() override;
};

extern const Pod<DebugMenuSources> debugMenuSourcesPod;

// A tool of the sheet: a plain label (not a translation key) and what it does.
struct DebugAction {
    QString label;
    std::function<void()> action;
};

// The 24 interface languages as (locale, name), in the interface-language list's order.
std::vector<std::pair<QString, QString>> debugUiLanguages();

// The tools in the order of the sheet. `closeSheet` closes the sheet; `stillShown` tells
// whether the profile tab is still there.
std::vector<DebugAction> debugActions(std::function<void()> closeSheet, std::function<bool()> stillShown);

// Opens the sheet on the modal route "debugModal".
void openDebugModal();

// The profile tab's gate: follows its inputs and gives the settings menu the opener, or
// none.
class DebugMenuGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
    Q_PROPERTY(QObject* menu READ menu WRITE setMenu NOTIFY menuChanged)
public:
    explicit DebugMenuGate(QObject* parent = nullptr);

    bool allowed() const { return allowed_; }
    QObject* menu() const;
    void setMenu(QObject* menu);
    // The opener while the menu is allowed, else none.
    std::optional<std::function<void()>> useShowDebugModal() const;

signals:
    void allowedChanged();
    void menuChanged();

private:
    void update();
    void applyToMenu();

    bool allowed_ = false;
    QPointer<SettingsMenuModel> menu_;
    DevLogger log_{QStringLiteral("debug_menu")};
};

// The sheet's tools for QML: the labels, and running one by its place.
class DebugActionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(int sheetKey MEMBER sheetKey_)
public:
    explicit DebugActionsModel(QObject* parent = nullptr);
    QStringList labels() const;
    Q_INVOKABLE void run(int index);

private:
    std::vector<DebugAction> actions_;
    int sheetKey_ = 0;
    DevLogger log_{QStringLiteral("debug_menu")};
};

}  // namespace tavirol
