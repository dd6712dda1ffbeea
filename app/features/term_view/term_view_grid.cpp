/*
 * Turns one TermViewGridData into what the grid shows. Setting data first stores it and derives
 * the display transcription and heading lines, then feeds the translation sections, the
 * repetitions and the progress model, and only then announces the change. Other values are worked
 * out from the stored data when read. Opening a related word checks the current language pair
 * first and then goes through the opener's pod.
 */
#include "features/term_view/term_view_grid.h"

#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"

namespace tavirol {

const Pod<RelatedWordOpener> relatedWordOpenerPod;

TermViewGridModel::TermViewGridModel(QObject* parent) : QObject(parent) {
    progress_.setShowNextReview(true);
    progress_.setAnimate(true);
}

void TermViewGridModel::setData(TermViewGridData data) {
    data_ = std::move(data);
    const std::optional<QString> language =
        data_.locale ? std::optional<QString>(data_.locale->languageCode) : std::nullopt;
    displayTranscription_ = TermHeading::normalizeTranscriptionForDisplay(data_.transcription, language);
    TermHeading::Input in;
    in.text = data_.text;
    in.translation = data_.translation;
    in.translationAlternatives = data_.translationAlternatives;
    in.prefix = data_.prefix;
    // A label of only spaces trims to empty and falls back to the localized category name; an
    // unknown category leaves it empty.
    in.lexicalCategoryLabel = data_.lexicalCategoryLabel.value_or(QString()).trimmed();
    if (in.lexicalCategoryLabel.isEmpty() && data_.lexicalCategory != TermLexicalCategory::unknown)
        in.lexicalCategoryLabel = TermLexicalCategories::localizedName(data_.lexicalCategory).trimmed();
    in.transcription = displayTranscription_;
    in.isLoading = data_.isLoading;
    in.mode = data_.headingMode;
    lines_ = TermHeading::lines(in);

    // Without a record the sections are not touched, and translatable() is false.
    if (data_.termInformation) {
        definitionSection_.setContent(*data_.termInformation, TermContentKind::definition, definition());
        exampleSection_.setContent(*data_.termInformation, TermContentKind::example, example());
    }
    repetitions_.setAnswers(data_.answers);
    if (data_.term) {
        const auto& t = *data_.term;
        progress_.setInputs({t.lastRepetitionDate, t.nextRepetitionDate, t.memoryStability, data_.answers.empty(),
                             WordIsarX::isLearned(t)});
    }
    // Emitted last, so that bindings reading back find the sections, repetitions and progress
    // already updated.
    emit changed();
}

QString TermViewGridModel::locale() const { return data_.locale ? LocaleX::fullLanguageCode(*data_.locale) : QString(); }

bool TermViewGridModel::showDefinition() const { return data_.isLoading || !definition().isEmpty(); }
bool TermViewGridModel::showExample() const { return data_.isLoading || !example().isEmpty(); }

QString TermViewGridModel::picture() const {
    // Trimming only decides whether there is a picture; the stored value is returned unchanged.
    const auto p = data_.picture.value_or(QString());
    return p.trimmed().isEmpty() ? QString() : p;
}

bool TermViewGridModel::relatedOpenable() const {
    // An exception while reading the language pair counts as not openable, so it never reaches the
    // QML binding.
    try {
        return TermViewGrids::canOpenRelatedWordIn(data_.relatedSourceLanguageCode(),
                                                   currentLanguagePairProvider().value().originLanguage);
    } catch (const std::exception&) {
        return false;
    }
}

qreal TermViewGridModel::fittedTitleSize(const QFont& font, qreal width) const {
    return TermHeading::fitLongestWord(lines_.titleText, font, width);
}

void TermViewGridModel::openRelatedWord(const QString& word) {
    // Asked again here, since the pair may have changed since QML last read the property.
    if (!relatedOpenable()) return;
    try {
        relatedWordOpenerPod().openRelatedWord(word);
    } catch (const std::exception& e) {
        static const DevLogger log(QStringLiteral("term-view"));
        log.error(QStringLiteral("Opening a related word failed"), e);
    }
}

}  // namespace tavirol
