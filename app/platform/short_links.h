#pragma once
// The short-link service: makes a short link for an item of content, with a channel, a
// feature and control parameters that come back to the application that opens the link.
//
// Desktop: the link is "https://<link domain>/<canonical identifier>" with "~feature",
// "~channel" and every control parameter as query keys (the keys the desktop link
// attribution reads back when the host gets "--open-link"); each request is appended as
// one JSON line to "cloud/links.jsonl" in the support folder. The link domain is the
// environment file's "SHARE_LINK_DOMAIN" ("tavirol.link" when it has none).
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace tavirol {

struct ShortLinkRequest {
    QString canonicalIdentifier;
    QString channel;
    QString feature;
    std::map<QString, QString> controlParams;
};

struct ShortLinkAnswer {
    bool success = false;
    std::optional<QString> link;
    QString errorMessage;
};

class ShortLinkService {
public:
    virtual ~ShortLinkService() = default;
    virtual QCoro::Task<ShortLinkAnswer> create(ShortLinkRequest request) = 0;
};

class DesktopShortLinks final : public ShortLinkService {
public:
    static inline const QString kDefaultDomain = QStringLiteral("tavirol.link");  // not-a-key: a host name

    // `file`: the lines file (default: "<support>/cloud/links.jsonl"); `domain`: the link
    // domain (default: from the environment file).
    explicit DesktopShortLinks(std::function<QString()> file = {}, std::function<QString()> domain = {});
    QCoro::Task<ShortLinkAnswer> create(ShortLinkRequest request) override;

    // The link of a request under a domain.
    static QString linkOf(const ShortLinkRequest& request, const QString& domain);

private:
    std::function<QString()> file_;
    std::function<QString()> domain_;
};

extern const Pod<ShortLinkService> shortLinkServicePod;

// The application's public web-site address that stands in for a link that could not be
// made: the environment file's "WEB_SITE_URL" ("https://tavirol.app" when it has none).
QString fallbackWebSiteUrl();

}  // namespace tavirol
