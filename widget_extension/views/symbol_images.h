#pragma once
// The drawn symbols and pictures of the widget ("chevron.left", "chevron.right",
// "speaker.wave.2.fill", "WidgetDog"), SVGs in the program's resources, served as
// image://symbol/<name> or image://symbol/<name>?<colour> (the colour fills the symbol).
#include <QQuickImageProvider>

namespace tavirol::widget {

class SymbolImages final : public QQuickImageProvider {
public:
    static inline const QString kProviderId = QStringLiteral("symbol");
    SymbolImages();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    // The SVG text of a symbol; empty when there is none.
    static QByteArray svgOf(const QString& name);
};

}  // namespace tavirol::widget

namespace tavirol::widget {

// A word's picture cut to a square with rounded corners (radius 18 of 110 points):
// image://rounded/<percent-encoded file path>. A file that is not an image gives none.
class RoundedPictures final : public QQuickImageProvider {
public:
    static inline const QString kProviderId = QStringLiteral("rounded");
    static constexpr qreal kRadiusShare = 18.0 / 110.0;
    RoundedPictures();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
    static QString sourceFor(const QString& file);
};

}  // namespace tavirol::widget
