/*
 * Turns a link, or the lack of one, into the JSON event carried by linkData. Both deliver methods
 * pass a link through readableLink, which rewrites the application's scheme to https and drops a
 * link that only opens the application, and then give the result to startData. deliverStart emits
 * once even without a link, while deliverOpened emits for each link that is left after that step.
 */
#include "platform/link_attribution.h"

#include "platform/short_links.h"
#include "services/dotenv/dotenv_service.h"

#include <QUrl>
#include <QUrlQuery>

namespace tavirol {

const Pod<LinkAttributionClient> linkAttributionClientPod;

Json DesktopLinkAttribution::startData(const std::optional<QString>& link) {
    Json data = Json::object();
    if (!link || link->trimmed().isEmpty()) {
        data["+clicked_branch_link"] = false;
        data["+is_first_session"] = false;
        return data;
    }
    const QUrl url(link->trimmed());
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const std::string k = key.toStdString();
        // The first value of a repeated key wins: "?a=1&a=2" gives "a" the value "1".
        if (!data.contains(k)) data[k] = value.toStdString();
    }
    // Set after the loop, so that query parameters with these names cannot replace the real
    // values.
    data["+clicked_branch_link"] = true;
    data["~referring_link"] = link->trimmed().toStdString();
    return data;
}

std::optional<QString> DesktopLinkAttribution::readableLink(const QString& link, const QString& domain) {
    const QString text = link.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (url.scheme().compare(QLatin1String("tavirol"), Qt::CaseInsensitive) != 0) return text;
    // "tavirol://P?Q": P is the host and the path of the parsed form.
    const QString place = url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
    if (!url.isValid() || ((place.isEmpty() || place == QLatin1String("/")) && !url.hasQuery())) return std::nullopt;
    QUrl https;
    https.setScheme(QStringLiteral("https"));
    https.setHost(domain);
    https.setPath(place.startsWith(QLatin1Char('/')) ? place : QLatin1Char('/') + place, QUrl::TolerantMode);
    if (url.hasQuery()) https.setQuery(url.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (url.hasFragment()) https.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::TolerantMode);
    return https.toString(QUrl::FullyEncoded);
}

std::optional<QString> DesktopLinkAttribution::readableLink(const QString& link) {
    QString domain = DesktopShortLinks::kDefaultDomain;
    try {
        const QString configured = dotenvServicePod().get(QStringLiteral("SHARE_LINK_DOMAIN")).trimmed();
        if (!configured.isEmpty()) domain = configured;
    } catch (const std::exception&) {
        // Not loaded: the built-in domain.
    }
    return readableLink(link, domain);
}

void DesktopLinkAttribution::deliverStart(const std::optional<QString>& link) {
    if (delivered_) return;
    // Set before the signal, so a listener that calls back in here cannot cause a second delivery.
    delivered_ = true;
    emit linkData(startData(link ? readableLink(*link) : std::nullopt));
}

void DesktopLinkAttribution::deliverOpened(const QString& link) {
    const std::optional<QString> readable = readableLink(link);
    if (!readable) return;
    emit linkData(startData(readable));
}

}  // namespace tavirol
