/*
 * Offers QML a flat set of read-only properties over one stored data value. setData() is the only
 * way in: it replaces the data, recomputes the heading lines and the display transcription,
 * refreshes the nested models and emits one signal for all properties that can change. Most
 * getters just forward a stored or computed value, with missing optionals turned into empty
 * strings. The nested models are members that stay the same objects for the model's whole life, so
 * their properties are constant and they report their own changes.
 */
#pragma once
// The view model of a term grid: everything the QML grid, its heading and its sections show,
// decided from one TermViewGridData. Screens that place a grid make the data with one of its
// factories and hand it over with setData().
#include "features/term_view/term_memory_bar.h"
#include "features/term_view/term_translation.h"
#include "features/term_view/term_view_grid_data.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

// Opens the sheet of a related word above the present one.
class RelatedWordOpener {
public:
    virtual ~RelatedWordOpener() = default;
    // A std::exception thrown from here is caught and logged by
    // TermViewGridModel::openRelatedWord(), so the long press then has no further effect.
    virtual void openRelatedWord(const QString& word) = 0;
};
extern const Pod<RelatedWordOpener> relatedWordOpenerPod;

// Holds no rules for choosing between record, term and locale: those sit in the factories and
// helpers of TermViewGridData. What is decided here is mostly visibility, such as which sections
// appear while loading.
class TermViewGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString locale READ locale NOTIFY changed)  // full code, empty without one
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool translationHeading READ translationHeading NOTIFY changed)
    // Heading lines.
    Q_PROPERTY(bool showTitle READ showTitle NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString titlePrefix READ titlePrefix NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool showCategoryLine READ showCategoryLine NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(bool categoryBesideTranscription READ categoryBesideTranscription NOTIFY changed)
    Q_PROPERTY(bool transcriptionPlaceholder READ transcriptionPlaceholder NOTIFY changed)
    Q_PROPERTY(bool showFooter READ showFooter NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(bool footerBold READ footerBold NOTIFY changed)
    Q_PROPERTY(bool showSoundsLike READ showSoundsLike NOTIFY changed)
    Q_PROPERTY(QString soundsLikeLanguage READ soundsLikeLanguage NOTIFY changed)
    Q_PROPERTY(QString soundsLikeReader READ soundsLikeReader NOTIFY changed)
    Q_PROPERTY(QString soundsLikeTerm READ soundsLikeTerm NOTIFY changed)
    Q_PROPERTY(QString soundsLikeTranscription READ soundsLikeTranscription NOTIFY changed)
    // Sections.
    Q_PROPERTY(bool showDefinition READ showDefinition NOTIFY changed)
    Q_PROPERTY(QString definition READ definition NOTIFY changed)
    Q_PROPERTY(bool showExample READ showExample NOTIFY changed)
    Q_PROPERTY(QString example READ example NOTIFY changed)
    // With a record and a text the definition and example translate on request.
    Q_PROPERTY(bool translatable READ translatable NOTIFY changed)
    Q_PROPERTY(tavirol::TermTranslationSectionModel* definitionSection READ definitionSection CONSTANT)
    Q_PROPERTY(tavirol::TermTranslationSectionModel* exampleSection READ exampleSection CONSTANT)
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    Q_PROPERTY(QString pictureLabel READ pictureLabel NOTIFY changed)
    Q_PROPERTY(QStringList synonyms READ synonyms NOTIFY changed)
    Q_PROPERTY(QStringList antonyms READ antonyms NOTIFY changed)
    Q_PROPERTY(QStringList collocations READ collocations NOTIFY changed)
    Q_PROPERTY(QString relatedSourceLanguage READ relatedSourceLanguage NOTIFY changed)
    Q_PROPERTY(QString relatedTranslationLanguage READ relatedTranslationLanguage NOTIFY changed)
    Q_PROPERTY(bool relatedOpenable READ relatedOpenable NOTIFY changed)
    // Learning statistics.
    Q_PROPERTY(bool showRepetitions READ showRepetitions NOTIFY changed)
    Q_PROPERTY(bool showMemoryBar READ showMemoryBar NOTIFY changed)
    Q_PROPERTY(tavirol::TermRepetitionsModel* repetitions READ repetitions CONSTANT)
    Q_PROPERTY(tavirol::TermTileProgressModel* progress READ progress CONSTANT)

public:
    explicit TermViewGridModel(QObject* parent = nullptr);

    // Replaces the whole state, so a caller passes complete data rather than a change to the
    // previous one. The heading lines are computed here and not on reading, which means a change
    // of the data has to come through this call to be seen.
    void setData(TermViewGridData data);
    const TermViewGridData& data() const { return data_; }

    QString text() const { return data_.text; }
    QString locale() const;
    bool isLoading() const { return data_.isLoading; }
    // Follows the mode the factory set: asAlternativeTermInformation() puts the translation in the
    // heading, while fromText(), fromTermInformation() and fromTerm() keep the default of the
    // term.
    bool translationHeading() const { return data_.headingMode == TermViewHeadingMode::translation; }
    const TermHeading::Lines& lines() const { return lines_; }
    bool showTitle() const { return lines_.title; }
    QString titleText() const { return lines_.titleText; }
    QString titlePrefix() const { return lines_.titlePrefix; }
    QString subtitle() const { return lines_.subtitle; }
    bool showCategoryLine() const { return lines_.categoryLine; }
    QString category() const { return lines_.category; }
    QString transcription() const { return lines_.transcription; }
    bool categoryBesideTranscription() const { return lines_.categoryBesideTranscription; }
    bool transcriptionPlaceholder() const { return lines_.transcriptionPlaceholder; }
    bool showFooter() const { return lines_.footer; }
    QString footerText() const { return lines_.footerText; }
    bool footerBold() const { return lines_.footerBold; }
    // Held back while loading even when the factory asked for it, unlike the definition and
    // example, which are shown during loading.
    bool showSoundsLike() const { return data_.soundsLike && !data_.isLoading; }
    QString soundsLikeLanguage() const { return data_.relatedSourceLanguageCode().value_or(QString()); }
    QString soundsLikeReader() const { return data_.relatedTranslationLanguageCode().value_or(QString()); }
    QString soundsLikeTerm() const { return data_.soundsLikeText(); }
    // Taken from the normalized transcription itself and not from the heading lines, so it does
    // not depend on where or whether the heading places a transcription.
    QString soundsLikeTranscription() const { return displayTranscription_; }

    // True while loading even with no text yet, so the section keeps its place; afterwards only a
    // non-empty definition shows it. The example follows the same rule with its normalized text.
    bool showDefinition() const;
    QString definition() const { return data_.definition.value_or(QString()); }
    bool showExample() const;
    QString example() const { return data_.normalizedExample(); }
    // Needs the record because the translation is fetched for it and kept on it; the sections
    // receive their content only when there is one.
    bool translatable() const { return data_.termInformation && !data_.text.isEmpty(); }
    // Points into this model: the section lives exactly as long as the model and must not be
    // deleted by the caller.
    TermTranslationSectionModel* definitionSection() { return &definitionSection_; }
    TermTranslationSectionModel* exampleSection() { return &exampleSection_; }
    // Empty when the data has no picture or only spaces, so QML can test one string.
    QString picture() const;
    QString pictureLabel() const { return data_.pictureLabel.value_or(QString()); }
    QStringList synonyms() const { return data_.synonyms; }
    QStringList antonyms() const { return data_.antonyms; }
    QStringList collocations() const { return data_.collocations; }
    QString relatedSourceLanguage() const { return data_.relatedSourceLanguageCode().value_or(QString()); }
    QString relatedTranslationLanguage() const { return data_.relatedTranslationLanguageCode().value_or(QString()); }
    // The current language pair is read at every call instead of being stored with the data, so
    // the answer reflects the pair at that moment.
    bool relatedOpenable() const;

    // A saved term shows its repetitions even with no answers yet, and answers alone are enough
    // without a term.
    bool showRepetitions() const { return data_.term.has_value() || !data_.answers.empty(); }
    // Tied to the term because setData() gives the progress model its inputs only when there is
    // one.
    bool showMemoryBar() const { return data_.term.has_value(); }
    TermRepetitionsModel* repetitions() { return &repetitions_; }
    TermTileProgressModel* progress() { return &progress_; }

    // The title's font size for the widest word in the given width.
    Q_INVOKABLE qreal fittedTitleSize(const QFont& font, qreal width) const;
    // A long press on a related word (only when relatedOpenable).
    Q_INVOKABLE void openRelatedWord(const QString& word);

signals:
    // Shared by all the non-constant properties, so one emission makes QML read each bound one
    // again.
    void changed();

private:
    TermViewGridData data_;
    TermHeading::Lines lines_;
    // Kept apart from the data, which still holds the transcription as stored; it feeds both the
    // heading input and the sounds-like line.
    QString displayTranscription_;
    // Two separate sections, so the definition and the example each keep their own translation,
    // error and open state.
    TermTranslationSectionModel definitionSection_;
    TermTranslationSectionModel exampleSection_;
    TermRepetitionsModel repetitions_;
    TermTileProgressModel progress_;
};

}  // namespace tavirol
