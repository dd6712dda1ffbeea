#pragma once
// One dictionary word as the explore screens, the pick-terms grid and the word of the day
// show it: a sense of the backend's dictionary with its text, translation and picture.
#include "api/public_api/public_image.h"
#include "shared/utils/term_lexical_category.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavirol {

struct ExploreCollectionWordViewData {
    std::int64_t senseId = 0;
    QString prefix;
    QString postfix;
    QString transcription;
    QString transliteration;  // Latin
    QString text;
    QString translation;
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    QString definition;
    std::optional<PublicImage> image;

    // The picture's small address when it has one, else none.
    std::optional<QString> preferredThumbnailImageUrl() const {
        if (!image) return std::nullopt;
        const QString url = image->smallUrl().trimmed();
        if (url.isEmpty()) return std::nullopt;
        return url;
    }
    // "sense_<id>_<backend code of the part of speech>".
    QString key() const {
        return QStringLiteral("sense_") + QString::number(senseId) + QLatin1Char('_') +
               TermLexicalCategories::backendCode(lexicalCategory);
    }
    bool operator==(const ExploreCollectionWordViewData&) const = default;
};

}  // namespace tavirol
