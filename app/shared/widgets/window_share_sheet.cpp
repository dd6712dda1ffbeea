/*
 * Delivers a file or copies a link, then opens a modal sheet and reports whether the user acted
 * there. WindowShareSheet passes a ShareSheetSession to the QML page as a property; the page's
 * model sets its acted flag from openFolder() or copy(), and show() reads the flag after the
 * modal's await ends. Desktop effects go through shareSheetActionsPod.
 */
#include "shared/widgets/window_share_sheet.h"

#include "core/navigation/app_navigation.h"
#include "platform/clipboard.h"
#include "services/logger/logger_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

namespace tavirol {

namespace {

const DevLogger& sheetLog() {
    static const DevLogger log(QStringLiteral("share_sheet"));
    return log;
}

}  // namespace

const Pod<ShareSheetActions> shareSheetActionsPod([] { return std::make_shared<DesktopShareSheetActions>(); });

bool DesktopShareSheetActions::openFolder(const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

// Offers the same file in several formats at once, so that the receiving program can take the one
// it understands. The clipboard takes ownership of the data object.
void DesktopShareSheetActions::copyFile(const QString& path, bool picture, const QString& text) {
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    // File managers take "copy" plus the file's address as a file to paste.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArray("copy\n") + url.toEncoded());
    if (picture) {
        const QImage image(path);
        // A picture that cannot be decoded is still offered as a file and as text.
        if (!image.isNull()) data->setImageData(image);
    }
    data->setText(text.isEmpty() ? path : text);
    QGuiApplication::clipboard()->setMimeData(data);
}

void DesktopShareSheetActions::copyText(const QString& text) { clipboardPod().setText(text); }

WindowShareSheet::WindowShareSheet(std::shared_ptr<ShareSheet> delivery) : delivery_(std::move(delivery)) {}

QUrl WindowShareSheet::sheetUrl() { return QUrl(QStringLiteral("qrc:/Tavirol/shared/widgets/DesktopShareSheet.qml")); }

QCoro::Task<ShareResultStatus> WindowShareSheet::shareFiles(QStringList filePaths, QString subject,
                                                            std::optional<QString> text, QRectF origin) {
    auto delivering = delivery_->shareFiles(filePaths, subject, text, origin);
    const ShareResultStatus delivered = co_await std::move(delivering);
    // Any other outcome of the delivery is handed back unchanged and no sheet opens.
    if (delivered != ShareResultStatus::success) co_return delivered;
    const QStringList copies = delivery_->lastDelivered();
    // The sheet shows one file, the first copy. When no copies are reported it falls back to the
    // first requested path, and value(0) yields an empty string for an empty list.
    const QString shown = copies.isEmpty() ? filePaths.value(0) : copies.first();
    auto showing = show({{QStringLiteral("path"), shown}, {QStringLiteral("caption"), text.value_or(QString())}});
    co_return co_await std::move(showing);
}

QCoro::Task<ShareResultStatus> WindowShareSheet::shareUri(QUrl uri, QRectF) {
    const QString link = uri.toString(QUrl::FullyEncoded);
    // Already on the clipboard when the sheet shows.
    shareSheetActionsPod().copyText(link);
    auto showing = show({{QStringLiteral("link"), link}});
    co_return co_await std::move(showing);
}

QCoro::Task<ShareResultStatus> WindowShareSheet::show(QVariantMap properties) {
    // The shared pointer lives in the coroutine's frame, which keeps the session alive while the
    // sheet holds only a raw pointer to it.
    auto session = std::make_shared<ShareSheetSession>();
    properties.insert(QStringLiteral("session"), QVariant::fromValue<QObject*>(session.get()));
    DynamicModalOptions options;
    options.padding = 24;
    options.bottomPadding = 32;
    auto opening = appNavigationPod().openDynamicHeightModal(PageScreen{sheetUrl(), std::move(properties)},
                                                             ModalRouteName::shareSheet, options);
    co_await std::move(opening);
    // Read only after the await, when the buttons have had their chance to set it.
    co_return session->acted ? ShareResultStatus::success : ShareResultStatus::dismissed;
}

// One signal serves all the derived properties too: a new path also changes the file name, the
// picture and whether this is a link. An equal value emits nothing.
void DesktopShareSheetModel::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    emit changed();
}

void DesktopShareSheetModel::setCaption(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit changed();
}

void DesktopShareSheetModel::setLink(const QString& link) {
    if (link == link_) return;
    link_ = link;
    emit changed();
}

void DesktopShareSheetModel::setSession(QObject* session) {
    if (session == session_) return;
    session_ = session;
    emit changed();
}

QString DesktopShareSheetModel::fileName() const { return QFileInfo(path_).fileName(); }

// Judges by the file's content through Qt's image readers, without decoding the whole picture. The
// file is opened again on every call.
bool DesktopShareSheetModel::isPicture() const {
    if (path_.isEmpty()) return false;
    QImageReader reader(path_);
    return reader.canRead();
}

QUrl DesktopShareSheetModel::pictureUrl() const { return isPicture() ? QUrl::fromLocalFile(path_) : QUrl(); }

void DesktopShareSheetModel::openFolder() {
    if (path_.isEmpty()) return;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!shareSheetActionsPod().openFolder(folder)) sheetLog().warning(QStringLiteral("No file manager opened ") + folder);
    // Noted whether or not a file manager opened; a failure goes only to the log.
    noteAction();
}

void DesktopShareSheetModel::copy() {
    // A link counts only while the path is empty, so a file wins when both are set. With neither,
    // nothing is copied and no action is noted.
    if (isLink())
        shareSheetActionsPod().copyText(link_);
    else if (!path_.isEmpty())
        shareSheetActionsPod().copyFile(path_, isPicture(), text_);
    else
        return;
    // Set before noteAction(), whose signal makes QML read copied again.
    copied_ = true;
    noteAction();
}

void DesktopShareSheetModel::noteAction() {
    // The cast of a null or foreign object gives null, so without a session only the signal is
    // sent.
    if (auto* session = qobject_cast<ShareSheetSession*>(session_)) session->acted = true;
    emit actedChanged();
}

}  // namespace tavirol
