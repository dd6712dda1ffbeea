#include "platform/link_attribution.h"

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
        if (!data.contains(k)) data[k] = value.toStdString();
    }
    data["+clicked_branch_link"] = true;
    data["~referring_link"] = link->trimmed().toStdString();
    return data;
}

void DesktopLinkAttribution::deliverStart(const std::optional<QString>& link) {
    if (delivered_) return;
    delivered_ = true;
    emit linkData(startData(link));
}

}  // namespace tavirol
