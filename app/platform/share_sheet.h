#pragma once
// The system share sheet. The desktop has none: its share sheet hands files over by
// copying them into the "shared" folder of the application-support folder (the text that
// goes with them in "<copy>.txt" beside each copy), and links by appending them to
// "shared/links.txt" there.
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
};

class DesktopShareSheet final : public ShareSheet {
public:
    // The default folder is "shared" in the application-support folder.
    DesktopShareSheet();
    explicit DesktopShareSheet(QString folder);

    const QString& folder() const { return folder_; }

    QCoro::Task<ShareResultStatus> shareFiles(QStringList filePaths, QString subject, std::optional<QString> text,
                                              QRectF origin) override;
    QCoro::Task<ShareResultStatus> shareUri(QUrl uri, QRectF origin) override;

private:
    QString folder_;
};

extern const Pod<ShareSheet> shareSheetPod;

}  // namespace tavirol
