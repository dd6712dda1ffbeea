#pragma once
// The view models of the profile tab:
// - UserInfoModel: the avatar, the user-name row (loading, the name or "set a user name",
//   or the load failure with a retry), the display name and the account line.
// - ChangeUsernameViewModel: the user-name sheet's form (required, at least 4 characters,
//   letters a-z and A-Z, digits and "_", at most 20 typed), busy and the server's refusal.
// - TechInfoModel: the version line and the lines naming a development or local backend.
#include "api/profile/username_source.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class UserInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    // "loading", "ready" or "failed".
    Q_PROPERTY(QString usernameState READ usernameState NOTIFY changed)
    Q_PROPERTY(QString usernameLabel READ usernameLabel NOTIFY changed)
public:
    // The user-name row of a watched value.
    struct UsernameRow {
        QString state;     // "loading", "ready", "failed"
        QString label;     // translated
        QString editName;  // the name the sheet starts with
        bool operator==(const UsernameRow&) const = default;
    };
    static UsernameRow usernameRowOf(const FamilyValue<std::optional<QString>>& value);

    explicit UserInfoModel(QObject* parent = nullptr);
    QUrl photoUrl() const;
    QString displayName() const;
    QString accountLine() const;
    QString usernameState() const { return row().state; }
    QString usernameLabel() const { return row().label; }

    // A tap on the user-name row: retry after a failure, else the user-name sheet.
    Q_INVOKABLE void tapUsername();

signals:
    void changed();

private:
    UsernameRow row() const;
    DevLogger log_{QStringLiteral("profile")};
};

class ChangeUsernameViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged)
    // The rule's message once the field has been changed; empty when valid.
    Q_PROPERTY(QString fieldError READ fieldError NOTIFY formChanged)
    Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY formChanged)
public:
    static constexpr int kMaxLength = 20;
    static constexpr int kMinLength = 4;

    explicit ChangeUsernameViewModel(QObject* parent = nullptr);
    // The translated message of the first rule the name breaks; empty when it breaks none.
    static QString ruleMessage(const QString& name);

    QString username() const { return username_; }
    // Takes at most 20 characters; the first change makes the messages show.
    void setUsername(const QString& text);
    // Sets the starting name without showing messages.
    Q_INVOKABLE void start(const QString& name);
    QString fieldError() const { return touched_ ? ruleMessage(username_) : QString(); }
    QString serverError() const { return serverError_; }
    bool busy() const { return busy_; }
    bool valid() const { return ruleMessage(username_).isEmpty(); }

    Q_INVOKABLE void change();
    Q_INVOKABLE void generate();
    // The requests themselves: true when the sheet should close. An unexpected failure is
    // passed on after busy is cleared.
    QCoro::Task<bool> setUsernameRequest();
    QCoro::Task<bool> generateRequest();

signals:
    void formChanged();
    void serverErrorChanged();
    void busyChanged();
    // The name was changed: the sheet closes.
    void done();

private:
    QCoro::Task<bool> run(bool generate);
    void setBusy(bool on);
    void setServerError(const QString& text);

    QString username_;
    bool touched_ = false;
    QString serverError_;
    bool busy_ = false;
    DevLogger log_{QStringLiteral("profile")};
};

class TechInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    Q_PROPERTY(QString versionAccessibleName READ versionAccessibleName CONSTANT)
    Q_PROPERTY(QStringList apiLines READ apiLines CONSTANT)
public:
    // The part of a development backend's address that names it.
    static inline const QString kDevelopmentBackendId = QStringLiteral("tavirol-dev");

    explicit TechInfoModel(QObject* parent = nullptr);
    QString versionText() const;
    // "profile.versionBuildInfo" of the two; without a build number, the version alone.
    static QString versionTextFor(const QString& version, const QString& buildNumber);
    QString versionAccessibleName() const;
    QStringList apiLines() const;
    static QStringList apiLinesFor(const QString& backendAddress);

signals:
    void versionTextChanged();

private:
    DevLogger log_{QStringLiteral("profile")};
};

}  // namespace tavirol
