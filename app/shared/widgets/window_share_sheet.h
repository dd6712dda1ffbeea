#pragma once
// The desktop's share sheet, drawn in the application's window as a sheet of its own.
//
// A file: the delivering sheet (DesktopShareSheet) puts its copy where the user keeps
// downloads, and the sheet shows that copy: its picture (or its name), its full path, the
// text that goes with it, "Open folder" (the desktop's file manager) and "Copy" (the file,
// a picture also as image data, and the text, on the clipboard). A link: it is put on the
// clipboard at once, and the sheet shows it with "Copy". Closing the sheet without an
// action answers `dismissed`; after one, `success`.
#include "platform/share_sheet.h"

#include <QObject>
#include <QUrl>
#include <memory>
#include <qqmlintegration.h>

namespace tavirol {

// What the sheet's buttons do on the desktop.
class ShareSheetActions {
public:
    virtual ~ShareSheetActions() = default;
    // Opens the folder in the desktop's file manager; false when nothing opened it.
    virtual bool openFolder(const QString& folder) = 0;
    // The file on the clipboard (as a file, a picture also as image data, and the text).
    virtual void copyFile(const QString& path, bool picture, const QString& text) = 0;
    virtual void copyText(const QString& text) = 0;
};

class DesktopShareSheetActions final : public ShareSheetActions {
public:
    bool openFolder(const QString& folder) override;
    void copyFile(const QString& path, bool picture, const QString& text) override;
    void copyText(const QString& text) override;
};

extern const Pod<ShareSheetActions> shareSheetActionsPod;

// One showing of the sheet: whether the user did something there.
class ShareSheetSession final : public QObject {
    Q_OBJECT
public:
    bool acted = false;
};

class WindowShareSheet final : public ShareSheet {
public:
    // `delivery` puts shared files where they are kept (their copies are what the sheet shows).
    explicit WindowShareSheet(std::shared_ptr<ShareSheet> delivery);

    QCoro::Task<ShareResultStatus> shareFiles(QStringList filePaths, QString subject, std::optional<QString> text,
                                              QRectF origin) override;
    QCoro::Task<ShareResultStatus> shareUri(QUrl uri, QRectF origin) override;
    QStringList lastDelivered() const override { return delivery_->lastDelivered(); }

    static QUrl sheetUrl();

private:
    QCoro::Task<ShareResultStatus> show(QVariantMap properties);

    std::shared_ptr<ShareSheet> delivery_;
};

// The sheet's content: what it shows of the file or link and its two actions.
class DesktopShareSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY changed)
    Q_PROPERTY(bool hasCaption READ hasCaption NOTIFY changed)
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY changed)
    Q_PROPERTY(QObject* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(bool isLink READ isLink NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(bool isPicture READ isPicture NOTIFY changed)
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY actedChanged)
public:
    using QObject::QObject;

    const QString& path() const { return path_; }
    void setPath(const QString& path);
    const QString& caption() const { return text_; }
    void setCaption(const QString& text);
    bool hasCaption() const { return !text_.isEmpty(); }
    const QString& link() const { return link_; }
    void setLink(const QString& link);
    QObject* session() const { return session_; }
    void setSession(QObject* session);

    bool isLink() const { return path_.isEmpty() && !link_.isEmpty(); }
    QString fileName() const;
    bool isPicture() const;
    QUrl pictureUrl() const;
    bool copied() const { return copied_; }

    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void copy();

signals:
    void changed();
    void actedChanged();

private:
    void noteAction();

    QString path_;
    QString text_;
    QString link_;
    QObject* session_ = nullptr;
    bool copied_ = false;
};

}  // namespace tavirol
