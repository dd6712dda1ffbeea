#pragma once
// The quick actions of the application icon: the menu the host offers (a lesson, adding a
// word, adding words from a photo), kept in step with the signed-in user, remote
// configuration and the interface language; and a chosen quick action, taken from the
// host and turned into a request to the home screen. The host is reached over the channel
// "com.tavirol.application/app_shortcuts" ("setMenu", "take", "noteLessonDone"; the host
// calls "changed" when an action was chosen while the application runs).
#include "base/di/pod.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tavirol {

class AppShortcutsService {
public:
    static inline const QString kChannel = QStringLiteral("com.tavirol.application/app_shortcuts");

    virtual ~AppShortcutsService() = default;

    // The first call installs the handler of the host's calls and takes a pending action
    // and sends the menu without waiting; later calls do nothing.
    void start();
    bool isStarted() const { return started_; }
    // Sends the menu; nothing before start.
    QCoro::Task<void> updateMenu();
    // {"type", "title"} items: lesson, add word and (with photo adding) photo add word, when
    // shown; none otherwise.
    static QVariantList menuItems(bool photoAddingOn, bool shown);
    // "lesson" <-> "lesson", "addWord" <-> "add_word", "addWordPhoto" <-> "add_word_photo"
    // (the home screen's action names and the identifiers on the channel).
    static QString idOf(const QString& homeAction);
    static std::optional<QString> actionOf(const QString& id);
    // Takes the pending quick action, if any, and carries it out.
    QCoro::Task<void> takePending();
    // A lesson with at least one answer ended.
    virtual QCoro::Task<void> noteLessonDone();

private:
    bool started_ = false;
    DevLogger log_{QStringLiteral("app-shortcuts")};
};

extern const Pod<AppShortcutsService> appShortcutsServicePod;

// Keeps the menu current once the one-time initialisation has finished: the signed-in user,
// remote configuration becoming ready; starts the service.
class AppShortcutsAuto : public QObject {
    Q_OBJECT
public:
    AppShortcutsAuto();
};

std::shared_ptr<void> appShortcutsAutoProvider();

}  // namespace tavirol
