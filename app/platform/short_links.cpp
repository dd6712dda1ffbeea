/*
 * Builds a share link locally, with no server asked, and keeps a record of it. create() picks the
 * domain, lets linkOf() assemble the URL, then appends the request and its link to the lines file
 * before it answers. Settings pass through environmentValue(), so a missing one yields the
 * built-in text.
 */
#include "platform/short_links.h"

#include "platform/cloud_common.h"
#include "services/dotenv/dotenv_service.h"

#include <QUrl>
#include <QUrlQuery>

namespace tavirol {

const Pod<ShortLinkService> shortLinkServicePod;

namespace {
// A value of blanks alone counts as missing: "  " trims to empty and gives the fallback, as a
// std::exception does.
QString environmentValue(const char* name, const QString& fallback) {
    try {
        const QString value = dotenvServicePod().get(QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty()) return value;
    } catch (const std::exception&) {
        // Not loaded yet: the built-in value.
    }
    return fallback;
}
}  // namespace

QString fallbackWebSiteUrl() { return environmentValue("WEB_SITE_URL", QStringLiteral("https://tavirol.app")); }

DesktopShortLinks::DesktopShortLinks(std::function<QString()> file, std::function<QString()> domain)
    : file_(std::move(file)), domain_(std::move(domain)) {}

QString DesktopShortLinks::linkOf(const ShortLinkRequest& request, const QString& domain) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(domain);
    url.setPath(QLatin1Char('/') + request.canonicalIdentifier);
    QUrlQuery query;
    const auto add = [&query](const QString& key, const QString& value) {
        // QUrlQuery reads its input as already percent-encoded, so a raw "%41" would come back as
        // "A". Encoded first, it goes in as "%2541".
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("~feature"), request.feature);
    add(QStringLiteral("~channel"), request.channel);
    // std::map yields its keys sorted, so equal requests give equal links.
    for (const auto& [key, value] : request.controlParams) add(key, value);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Nothing is awaited here and a QCoro task starts at once, so the line is written by the time the
// call returns.
QCoro::Task<ShortLinkAnswer> DesktopShortLinks::create(ShortLinkRequest request) {
    const QString domain = domain_ ? domain_() : environmentValue("SHARE_LINK_DOMAIN", kDefaultDomain);
    ShortLinkAnswer answer;
    answer.link = linkOf(request, domain);
    answer.success = true;
    Json params = Json::object();
    for (const auto& [key, value] : request.controlParams) params[key.toStdString()] = value.toStdString();
    cloud_files::appendJsonLine(file_ ? file_() : cloud_files::cloudFolder() + QStringLiteral("/links.jsonl"),
                                Json{{"canonical_identifier", request.canonicalIdentifier.toStdString()},
                                     {"channel", request.channel.toStdString()},
                                     {"feature", request.feature.toStdString()},
                                     {"control_params", params},
                                     {"link", answer.link->toStdString()}});
    co_return answer;
}

}  // namespace tavirol
