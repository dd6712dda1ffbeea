#pragma once
// One navigator's page stack as a list model for QML. Updates keep the rows whose page
// keys stay, so that pages underneath keep their state.
#include "core/navigation/app_route.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

struct PageEntry {
    int key = 0;
    QString name;  // route or sheet name; empty when the page has none
    std::optional<RouteName> route;
    QUrl location;
    PageScreen screen;
    TransitionStyle transition;
    bool isShell = false;
    bool isModal = false;
    QString sheetKind;  // modal pages: "dynamic", "flexible", "draggable" or "dialog"
    QVariantMap sheetOptions;
    QUrl overlay;  // the route's layer above its screen, or empty
};

class PageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Pages below this index are covered by opaque pages and need not be drawn.
    Q_PROPERTY(int firstVisible READ firstVisible NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        UrlRole,
        PropertiesRole,
        TransitionKindRole,
        ForwardMsRole,
        ReverseMsRole,
        IsModalRole,
        SheetKindRole,
        SheetOptionsRole,
        LocationRole,
        LeavingRole,
        OverlayRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<PageEntry>& pages() const { return pages_; }
    int firstVisible() const;
    // Replaces the stack. A removed top page whose transition has a reverse duration stays
    // as the last row, marked as leaving, until that duration has passed.
    void setPages(std::vector<PageEntry> pages);
    // Whether the row of the key is a page on its way out.
    bool isLeaving(int key) const { return leavingKey_ == key && key != 0; }
    // Scales every duration (0 makes all transitions instant).
    void setDurationScale(double scale) { scale_ = scale; }

signals:
    void countChanged();

private:
    void dropLeaving();

    std::vector<PageEntry> pages_;
    double scale_ = 1.0;
    int leavingKey_ = 0;  // the last row while a page animates out
};

}  // namespace tavirol
