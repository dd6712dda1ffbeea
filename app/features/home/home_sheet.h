#pragma once
// The home content sheet's sizes, as fractions of the available height: 0.03 (collapsed,
// the map shows), the measured size that shows exactly the top block (its height + 52,
// clamped), and 0.75 (expanded). A release snaps to the nearest.
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavirol {

namespace HomeSheet {
constexpr double kMin = 0.03;
constexpr double kMax = 0.75;
constexpr double kInitial = 0.5;
// The block's height plus the gap above it (32) and below it (20), as a clamped fraction.
double measuredSize(double blockHeight, double availableHeight);
// 0.03, the measured size when strictly between the bounds, and 0.75.
std::vector<double> snaps(std::optional<double> measured);
double nearestSnap(double size, const std::vector<double>& snaps);
}  // namespace HomeSheet

class HomeSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double size READ size NOTIFY changed)
    Q_PROPERTY(bool measured READ measured NOTIFY changed)
    // At its highest size: the content scrolls instead of the sheet moving.
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(QVariantList snaps READ snapList NOTIFY changed)
public:
    using QObject::QObject;
    double size() const { return size_; }
    bool measured() const { return measured_.has_value(); }
    bool expanded() const { return size_ >= HomeSheet::kMax; }
    QVariantList snapList() const;

    // The block's height measured: the sheet jumps to rest there. Measured again when the
    // block's height changes (the practice card changes its face), the resting size follows;
    // a sheet the user moved elsewhere stays where it is.
    Q_INVOKABLE void measure(double blockHeight, double availableHeight);
    // While dragged: the size follows, within the bounds.
    Q_INVOKABLE void dragTo(double size);
    // Released: snaps to the nearest size.
    Q_INVOKABLE void release();

signals:
    void changed();

private:
    double size_ = HomeSheet::kInitial;
    std::optional<double> measured_;
};

}  // namespace tavirol
