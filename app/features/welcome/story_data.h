#pragma once
// The seven pages of the welcome story: background, picture, the fade over the picture of
// the last page, and the texts. The pages are built with the texts of one interface
// locale; each page's story item carries a key made of its position and the index of the
// page shown when the pages were built, so a rebuild goes on at that page.
#include <QColor>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace tavirol {

struct StoryData {
    // None: the theme's primary colour.
    std::optional<QColor> background;
    // An AssetImagePath member name.
    QString image;
    bool gradient = false;
    QString title;
    QString subtitle;

    bool operator==(const StoryData&) const = default;
    QVariantMap toVariant() const;
};

namespace WelcomeStory {

inline constexpr int kPageCount = 7;
inline constexpr int kPageDurationMs = 3000;

// `translate` turns a key into the text of the current locale.
std::vector<StoryData> buildPages(bool compact, const std::function<QString(const QString&)>& translate);
// "story_content_<position>_<current index>".
QString itemKey(int position, int currentIndex);
// The opacities of the fade over the last page's picture, top to bottom.
std::vector<double> fadeOpacities();
// The height of that fade: one fifteenth of the screen height.
double fadeHeight(double screenHeight);
// The space kept free under the texts for the bottom actions.
double bottomReserve(double bottomInset, bool compact);

}  // namespace WelcomeStory

}  // namespace tavirol
