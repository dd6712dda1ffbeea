#pragma once
// The short links that leave the application: the link of a shared list (opens that list
// for whoever taps it), and the link under a share card's caption (brings people to the
// application and tells where the share came from). Neither fails: a service that fails or
// stays silent for 5 seconds gives the application's web-site address instead.
#include "base/di/pod.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

namespace tavirol {

// Where a share card comes from; its id is the link channel and the analytics item.
enum class ShareCardSpot { lesson, myWords, myStreak, thisWeek, treats, sharedList };

namespace ShareCardSpots {
QString id(ShareCardSpot spot);  // "lesson", "my_words", "my_streak", "this_week", "treats", "shared_list"
}

class SharedListShareLink {
public:
    static constexpr int kWaitMs = 5000;
    // The link of a share code: cached per code after a success ("SharedListShareLink").
    static QCoro::Task<QString> forCode(QString code);
};

class ShareCardLink {
public:
    // The link printed under a card of that spot; never cached ("ShareCardLink").
    static QCoro::Task<QString> create(ShareCardSpot spot);
};

// The process-wide cache of shared-list links by code (grows only).
class SharedListLinkCache {
public:
    QHash<QString, QString> links;
};
extern const Pod<SharedListLinkCache> sharedListLinkCachePod;

}  // namespace tavirol
