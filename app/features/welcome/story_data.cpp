/*
 * Builds the welcome pages from a fixed table and turns them into maps for QML. buildPages() joins
 * each row with two texts from the caller's translator, and toVariant() flattens one page. The
 * other helpers compute item keys and layout numbers from their arguments alone, so nothing here
 * keeps state.
 */
#include "features/welcome/story_data.h"

#include "shared/extensions/device_size.h"

namespace tavirol {

QVariantMap StoryData::toVariant() const {
    // A page without its own colour gives an invalid QVariant here and usesPrimary true, which
    // tells it apart from a real colour such as the last page's black.
    return {{QStringLiteral("background"), background ? QVariant(*background) : QVariant()},
            {QStringLiteral("usesPrimary"), !background.has_value()},
            {QStringLiteral("image"), image},
            {QStringLiteral("gradient"), gradient},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle}};
}

namespace WelcomeStory {

std::vector<StoryData> buildPages(bool compact, const std::function<QString(const QString&)>& translate) {
    struct Row {
        std::optional<QColor> background;
        QString image;
        bool gradient;
    };
    const std::vector<Row> rows{
        {std::nullopt, QStringLiteral("welcomeCardsNormal"), false},
        {QColor(0xFE, 0x8E, 0x76), QStringLiteral("settingsBoard"), false},
        {QColor(0xE1, 0xCD, 0x66), QStringLiteral("neuralConnections"), false},
        {QColor(0x2F, 0x54, 0xE2), compact ? QStringLiteral("bigStackOfMagazinesMini") : QStringLiteral("bigStackOfMagazines"), false},
        {QColor(0x33, 0x6F, 0x2F), QStringLiteral("trophies"), false},
        {QColor(0x6A, 0xB2, 0xD3), QStringLiteral("magnifyingGlass"), false},
        {QColor(Qt::black), QStringLiteral("fireworks"), true},
    };
    std::vector<StoryData> pages;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Keys count from 1 while rows count from 0: the first row reads card1, the seventh card7.
        // Reordering the rows therefore pairs the pictures with other texts.
        const QString card = QStringLiteral("welcome_screen.carousel.card%1.").arg(i + 1);
        pages.push_back(StoryData{rows[i].background, rows[i].image, rows[i].gradient,
                                  translate(card + QStringLiteral("title")), translate(card + QStringLiteral("subtitle"))});
    }
    return pages;
}

QString itemKey(int position, int currentIndex) {
    return QStringLiteral("story_content_%1_%2").arg(position).arg(currentIndex);
}

std::vector<double> fadeOpacities() { return {1.0, 0.9, 0.7, 0.5, 0.3, 0.1}; }

double fadeHeight(double screenHeight) { return screenHeight * 0.2 / 3.0; }

// The fixed part comes to 64 + 48 + 16 = 128 on a compact device and 136 otherwise, on top of the
// inset and the DeviceSize padding.
double bottomReserve(double bottomInset, bool compact) {
    const DeviceSize sizes(compact);
    return bottomInset + sizes.screenContentSmallBottomPadding() + 64 + 48 + (compact ? 16 : 24);
}

}  // namespace WelcomeStory

}  // namespace tavirol
