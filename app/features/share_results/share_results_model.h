#pragma once
// The view model of the share results screen: the user's words, streak and week cards,
// which of them are offered, the chosen one, and sharing it as a picture.
#include "features/share_card/share_card.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

enum class ShareProgressCard { myWords, myStreak, thisWeek };

class ShareResultsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QStringList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(QString cardFile READ cardFile NOTIFY changed)
    Q_PROPERTY(QVariantMap cardProperties READ cardProperties NOTIFY changed)
    Q_PROPERTY(bool sharing READ sharing NOTIFY changed)
public:
    explicit ShareResultsModel(QObject* parent = nullptr);

    bool loading() const { return !data_ && !failed_; }
    bool failed() const { return failed_; }
    // The ids of the offered cards in order: "my_words", then "my_streak" and "this_week"
    // when they have something to show.
    QStringList cards() const;
    QString selected() const;
    // The QML file of the chosen card inside the module, and its properties.
    QString cardFile() const;
    QVariantMap cardProperties() const;
    bool sharing() const { return sharing_; }

    Q_INVOKABLE void select(const QString& id);
    // Shares the chosen card, drawn in the window of `context`.
    Q_INVOKABLE void share(QQuickItem* context);

    // For tests: the data as given, instead of the loaded one.
    void setData(StatsShareData data, ShareCardLanguage language, double nowMs);
    // The spot, the caption key and its count of the chosen card.
    struct Caption {
        ShareCardSpot spot;
        QString key;
        std::int64_t count;
    };
    Caption caption() const;
    ShareCardView cardView() const;

signals:
    void changed();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runShare(QPointer<QQuickItem> context);
    std::vector<ShareProgressCard> offered() const;

    std::optional<StatsShareData> data_;
    ShareCardLanguage language_;
    double nowMs_ = 0;
    bool failed_ = false;
    bool sharing_ = false;
    ShareProgressCard selected_ = ShareProgressCard::myWords;
};

}  // namespace tavirol
