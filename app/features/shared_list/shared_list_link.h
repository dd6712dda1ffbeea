#pragma once
// Incoming shared-list codes: the code of link data (SharedListLinkData), the one pending
// code (SharedListInbox, which the link router hands codes to) and the host that opens
// the preview of a pending code once the tab shell shows (SharedListLinkHostModel).
#include "base/di/pod.h"
#include "features/deep_links/app_link_router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tavirol {

namespace SharedListLinkData {
// The link data's "code" when it is a text that, trimmed and lower-cased, is a share code.
std::optional<QString> codeFrom(const Json& data);
}  // namespace SharedListLinkData

// The one pending code; a newer code replaces an older one.
class SharedListInbox : public QObject, public SharedListReceiver {
    Q_OBJECT
public:
    // Stores the code (telling listeners only when it changed) and gives it back.
    QString receive(const QString& code) override;
    // The pending code, emptying the inbox.
    std::optional<QString> take();
    std::optional<QString> pending() const { return pending_; }

signals:
    void pendingChanged();

private:
    std::optional<QString> pending_;
};

extern const Pod<SharedListInbox> sharedListInboxPod;

// Lives in the tab shell: whenever a code is pending (at start and on every change) it
// schedules one opening after the current frame, which takes the code and opens its
// preview. A host gone before the opening opens nothing; a code that arrives with no host
// waits in the inbox.
class SharedListLinkHostModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SharedListLinkHostModel(QObject* parent = nullptr);

    using Opener = std::function<void(const QString& code)>;
    // Tests see the openings instead of sheets.
    static void setOpenerForTests(Opener opener);

private:
    void schedule();
    void openPending();
};

}  // namespace tavirol
