#pragma once
// What the reveal components show, decided in C++: HighlightWatch follows whether any of
// its interface elements is highlighted (loading and failure count as false), and
// FeatureTooltipWatch whether its feature is the current one, and reveals it on a tap.
// Both follow the reveal providers, which every reveal invalidates.
#include "base/di/pod_family.h"
#include "shared/models/feature_reveal.h"

#include <QObject>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

class HighlightWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Element names ("exploreNavigationTabButton", ...); unknown names are ignored.
    Q_PROPERTY(QStringList widgets READ widgets WRITE setWidgets NOTIFY widgetsChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)

public:
    explicit HighlightWatch(QObject* parent = nullptr);
    QStringList widgets() const { return names_; }
    void setWidgets(const QStringList& names);
    bool highlighted() const { return highlighted_; }

    static std::optional<HighlightedWidget> widgetOf(const QString& name);

signals:
    void widgetsChanged();
    void highlightedChanged();

private:
    void update();

    QStringList names_;
    std::vector<HighlightedWidget> widgets_;
    std::vector<FamilySubscription> subscriptions_;
    bool highlighted_ = false;
};

class FeatureTooltipWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The code's name ("wordOfTheDay", ...).
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool current READ current NOTIFY currentChanged)

public:
    explicit FeatureTooltipWatch(QObject* parent = nullptr);
    QString code() const { return code_; }
    void setCode(const QString& code);
    bool current() const { return current_; }

    // Records the feature as revealed (a failure is logged); the next one takes over.
    Q_INVOKABLE void reveal();

    static std::optional<FeatureRevealCode> codeOf(const QString& name);

signals:
    void codeChanged();
    void currentChanged();

private:
    void update();

    QString code_;
    std::optional<FeatureRevealCode> feature_;
    FamilySubscription subscription_;
    bool current_ = false;
};

// The tooltip's pointer: a 10 x 10 triangle in `color`, its apex up (`pointsUp`, for a
// tooltip below its anchor) or down. Repaints only when the colour or direction changes.
class Triangle : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool pointsUp READ pointsUp WRITE setPointsUp NOTIFY pointsUpChanged)

public:
    explicit Triangle(QQuickItem* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool pointsUp() const { return pointsUp_; }
    void setPointsUp(bool up);
    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void pointsUpChanged();

private:
    QColor color_ = Qt::black;
    bool pointsUp_ = true;
};

}  // namespace tavirol
