#pragma once
// The read side of the cloud identity service: who the cloud says is signed in, and a
// signal at each change (sign-in, sign-out, a new token, a changed profile, a linked
// provider). The desktop answers "nobody" until sign-in is built on it.
#include "base/di/pod.h"
#include "base/time/instant.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavirol {

struct CloudUser {
    QString uid;
    bool isAnonymous = false;
    std::optional<QString> email;
    std::optional<QString> displayName;
    // The provider ids of the linked sign-in methods, first linked first.
    QStringList providerIds;
    std::optional<Instant> creationTime;
    std::optional<QString> photoUrl;

    bool operator==(const CloudUser&) const = default;
};

class CloudIdentity : public QObject {
    Q_OBJECT
public:
    ~CloudIdentity() override = default;
    virtual std::optional<CloudUser> currentUser() const = 0;

signals:
    // Emitted at every change, with the user now signed in or nothing.
    void userChanged(std::optional<tavirol::CloudUser> user);
};

// Nobody is ever signed in.
class NobodyCloudIdentity final : public CloudIdentity {
    Q_OBJECT
public:
    std::optional<CloudUser> currentUser() const override { return std::nullopt; }
};

extern const Pod<CloudIdentity> cloudIdentityPod;

}  // namespace tavirol
