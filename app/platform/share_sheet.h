#pragma once
// The system share sheet. The desktop has none: its share sheet hands files over by
// copying them into the user's Downloads folder (the home folder without one) under a free
// name, the text that goes with them in "<copy>.txt" beside each copy, and links by
// appending them to "shared/links.txt" in the application-support folder.
#include "base/di/pod.h"
#include "base/errors/app_error.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tavirol {

enum class ShareResultStatus {
    success,      // handed over
    dismissed,    // the user closed the sheet
    unavailable,  // no app can take it
};

// A failure that the platform reports, with its code and message.
class PlatformShareError : public AppError {
public:
    PlatformShareError(QString code, const QString& message) : AppError(message), code_(std::move(code)) {}
    const QString& code() const { return code_; }

private:
    QString code_;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<ShareResultStatus> shareFiles(QStringList filePaths, QString subject,
                                                      std::optional<QString> text, QRectF origin) = 0;
    virtual QCoro::Task<ShareResultStatus> shareUri(QUrl uri, QRectF origin) = 0;
    // Where the files of the last shareFiles went, when the sheet puts them somewhere the
    // user should be told of (the desktop's copies); empty otherwise.
    virtual QStringList lastDelivered() const { return {}; }
};

class DesktopShareSheet final : public ShareSheet {
public:
    // Files go to the Downloads folder (the home folder without one), links to "shared" in
    // the application-support folder.
    DesktopShareSheet();
    // Files and links go to `folder`.
    explicit DesktopShareSheet(QString folder);
    DesktopShareSheet(QString filesFolder, QString linksFolder);

    const QString& folder() const { return folder_; }
    // The user's Downloads folder when there is one, else the home folder.
    static QString downloadsFolder();

    QCoro::Task<ShareResultStatus> shareFiles(QStringList filePaths, QString subject, std::optional<QString> text,
                                              QRectF origin) override;
    QCoro::Task<ShareResultStatus> shareUri(QUrl uri, QRectF origin) override;
    QStringList lastDelivered() const override { return lastDelivered_; }

private:
    QString folder_;
    QString linksFolder_;
    QStringList lastDelivered_;
};

extern const Pod<ShareSheet> shareSheetPod;

}  // namespace tavirol
