#pragma once
// The drawn parts of the treats views: the fan of light rays, the level tag's picture and
// the ladder badge (a vector picture made at run time from markup text).
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// Twelve rays of 13.5 degrees every 30 degrees from the centre to half the shorter side,
// filled with the colour at 35 % opacity.
class TreatsRaysPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit TreatsRaysPainter(QQuickItem* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& c);
    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor color_{0xF5, 0xBE, 0x45};
};

// The tag of a ladder level, drawn in units of a 60-wide tag: the hanging hole and a disc
// by state ("reached", "next" with its progress arc, "later").
class TreatsLevelTag : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tagState READ tagState WRITE setTagState NOTIFY changed)
    Q_PROPERTY(QColor ladderColor READ ladderColor WRITE setLadderColor NOTIFY changed)
    Q_PROPERTY(QColor laterColor READ laterColor WRITE setLaterColor NOTIFY changed)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY changed)
    Q_PROPERTY(QColor holeColor READ holeColor WRITE setHoleColor NOTIFY changed)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
public:
    explicit TreatsLevelTag(QQuickItem* parent = nullptr);
    QString tagState() const { return state_; }
    void setTagState(const QString& s);
    QColor ladderColor() const { return ladder_; }
    void setLadderColor(const QColor& c);
    QColor laterColor() const { return later_; }
    void setLaterColor(const QColor& c);
    QColor outlineColor() const { return outline_; }
    void setOutlineColor(const QColor& c);
    QColor holeColor() const { return hole_; }
    void setHoleColor(const QColor& c);
    double progress() const { return progress_; }
    void setProgress(double p);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString state_ = QStringLiteral("later");
    QColor ladder_{0x2F, 0x54, 0xE2};
    QColor later_{0xEE, 0xEE, 0xEE};
    QColor outline_{0xCC, 0xCC, 0xCC};
    QColor hole_{0x88, 0x88, 0x88};
    double progress_ = 0;
};

// The ladder's badge, 40 x 46 units scaled to the item's size.
class TreatsLevelBadge : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString rule READ rule WRITE setRule NOTIFY ruleChanged)
public:
    explicit TreatsLevelBadge(QQuickItem* parent = nullptr);
    QString rule() const { return rule_; }
    void setRule(const QString& r);
    void paint(QPainter* painter) override;

signals:
    void ruleChanged();

private:
    QString rule_;
};

}  // namespace tavirol
