/*
 * Carries a shared-list code from the inbox to its preview. receive() stores the code and signals,
 * the host queues openPending() on the event loop, and that takes the code, which empties the
 * inbox, before opening. Since take() signals too, schedule() runs again and stops at the empty
 * inbox.
 */
#include "features/shared_list/shared_list_link.h"

#include "features/shared_list/shared_list_preview.h"
#include "shared/helpers/guarded.h"

#include <QMetaObject>

namespace tavirol {

const Pod<SharedListInbox> sharedListInboxPod([] { return std::make_shared<SharedListInbox>(); });

std::optional<QString> SharedListLinkData::codeFrom(const Json& data) { return sharedListCodeFrom(data); }

QString SharedListInbox::receive(const QString& code) {
    // The same code again while it is still pending sends no second signal.
    if (pending_ == code) return code;
    pending_ = code;
    emit pendingChanged();
    return code;
}

std::optional<QString> SharedListInbox::take() {
    // The code is copied out and the inbox reset before the signal, so a listener that looks at
    // the inbox finds it empty.
    std::optional<QString> code = pending_;
    if (!pending_) return code;
    pending_.reset();
    emit pendingChanged();
    return code;
}

namespace {
const DevLogger& sharedListLinkLog() {
    static const DevLogger log(QStringLiteral("shared-list"));
    return log;
}
SharedListLinkHostModel::Opener& sharedListTestOpener() {
    static SharedListLinkHostModel::Opener opener;
    return opener;
}
}  // namespace

void SharedListLinkHostModel::setOpenerForTests(Opener opener) { sharedListTestOpener() = std::move(opener); }

SharedListLinkHostModel::SharedListLinkHostModel(QObject* parent) : QObject(parent) {
    guarded(sharedListLinkLog(), QStringLiteral("Listening to shared-list codes"), [&] {
        auto& inbox = sharedListInboxPod();
        connect(&inbox, &SharedListInbox::pendingChanged, this, &SharedListLinkHostModel::schedule);
        schedule();
    });
}

void SharedListLinkHostModel::schedule() {
    if (!sharedListInboxPod().pending()) return;
    // After the current frame; dropped with the host.
    QMetaObject::invokeMethod(this, &SharedListLinkHostModel::openPending, Qt::QueuedConnection);
}

void SharedListLinkHostModel::openPending() {
    guarded(sharedListLinkLog(), QStringLiteral("Opening a shared list"), [&] {
        // Several openings can be queued for one code; the first take wins and the later ones find
        // nothing.
        const std::optional<QString> code = sharedListInboxPod().take();
        if (!code) return;
        if (auto& opener = sharedListTestOpener()) return opener(*code);
        openSharedListPreview(*code);
    });
}

}  // namespace tavirol
