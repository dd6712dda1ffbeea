#pragma once
// The small views of one term: the values a word card shows (WordCardContent), how a saved
// term becomes such a card under its display switches (TermTile), and how a card in a pick
// list looks in each pick state (WordPickCard). The QML views bind to the models below.
#include "features/term_view/term_view_grid.h"
#include "shared/managers/repetition_word_card.h"
#include "shared/models/user_preference.h"
#include "shared/models/word_isar.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

struct WordCardContent {
    QString text;
    QString prefix;
    QString translation;
    TermViewHeadingMode headingMode = TermViewHeadingMode::term;
    TermLexicalCategory lexicalCategory = TermLexicalCategory::unknown;
    std::optional<QString> lexicalCategoryLabel;
    QString language;
    QString transcription;
    bool soundsLike = false;
    // The reader's language of the sounds-like line (its full code); empty shows no line.
    QString readerLanguage;
    std::optional<QString> speechLocale;
    std::optional<QString> pictureUrl;
    QString definition;
    QString example;
    QString highlightedWord;

    bool operator==(const WordCardContent&) const = default;
};

// Which details a TermTile shows.
struct TermTileSwitches {
    bool showTerm = true;
    bool showTranslation = true;
    bool showPartOfSpeech = false;
    bool showTranscription = false;
    bool showSoundsLike = false;
    bool showPicture = false;
    bool showDefinition = false;
    bool showExample = false;
    bool showAudioButton = false;
    bool showProgress = false;
    bool opensTermSheet = false;
    bool showProgressWithFooter = false;
};

// The footer of a tile: the progress line, the owner's footer, both (progress above), and
// whether the "more" button opens the term sheet.
struct TermTileFooter {
    bool progress = false;
    bool footer = false;
    bool more = false;
    bool hasRow() const { return progress || footer; }
    bool operator==(const TermTileFooter&) const = default;
};

enum class WordPickState { plain, pickable, picked, have };

// The look of a pick card by its state and whether it has its own add action.
struct WordPickLook {
    enum class Border { none, primary, outline };
    enum class AddButton { none, check, plus };
    bool tinted = false;  // primary colour at 8 %
    Border border = Border::none;
    AddButton addButton = AddButton::none;
    bool addTappable = false;  // the add button calls the add action
    bool inYourWordsTag = false;
    bool operator==(const WordPickLook&) const = default;
};

namespace WordCards {
// The details a word tile shows under the user's word-list preferences: the term when its
// detail is on or translations are hidden.
TermTileSwitches listSwitches(const WordListPreferences& preferences);
// The card values of a saved term: its texts come from its linked term information (none:
// empty texts), the example and its highlighted word from the term itself.
WordCardContent termTileContent(const WordIsar& term, const TermTileSwitches& switches);
TermTileFooter termTileFooter(const WordIsar& term, const TermTileSwitches& switches, bool hasFooter);
// The text and language the tile's play button speaks; none without linked information
// with a language.
std::optional<std::pair<QString, QString>> termTileAudio(const WordIsar& term);
WordPickLook wordPickLook(WordPickState state, bool hasAddAction);
std::optional<WordPickState> pickStateFromName(const QString& name);
// The heading's values as a term grid shows them.
TermViewGridData gridData(const WordCardContent& content);
}  // namespace WordCards

// The values a word card shows, for QML: makers set them, the card's heading reads `grid`.
class WordCardContentModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY changed)
    Q_PROPERTY(QString translation READ translation WRITE setTranslation NOTIFY changed)
    Q_PROPERTY(bool translationHeading READ translationHeading WRITE setTranslationHeading NOTIFY changed)
    Q_PROPERTY(QString lexicalCategoryLabel READ lexicalCategoryLabel WRITE setLexicalCategoryLabel NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString transcription READ transcription WRITE setTranscription NOTIFY changed)
    Q_PROPERTY(QString pictureUrl READ pictureUrl WRITE setPictureUrl NOTIFY changed)
    Q_PROPERTY(QString definition READ definition WRITE setDefinition NOTIFY changed)
    Q_PROPERTY(QString example READ example WRITE setExample NOTIFY changed)
    Q_PROPERTY(QString highlightedWord READ highlightedWord WRITE setHighlightedWord NOTIFY changed)
    // The trimmed picture reference; empty shows no picture.
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    Q_PROPERTY(tavirol::TermViewGridModel* grid READ grid CONSTANT)
public:
    explicit WordCardContentModel(QObject* parent = nullptr);

    void setContent(WordCardContent content);
    const WordCardContent& content() const { return content_; }

    QString text() const { return content_.text; }
    void setText(const QString& v) { edit([&](WordCardContent& c) { c.text = v; }); }
    QString prefix() const { return content_.prefix; }
    void setPrefix(const QString& v) { edit([&](WordCardContent& c) { c.prefix = v; }); }
    QString translation() const { return content_.translation; }
    void setTranslation(const QString& v) { edit([&](WordCardContent& c) { c.translation = v; }); }
    bool translationHeading() const { return content_.headingMode == TermViewHeadingMode::translation; }
    void setTranslationHeading(bool v) {
        edit([&](WordCardContent& c) { c.headingMode = v ? TermViewHeadingMode::translation : TermViewHeadingMode::term; });
    }
    QString lexicalCategoryLabel() const { return content_.lexicalCategoryLabel.value_or(QString()); }
    void setLexicalCategoryLabel(const QString& v) {
        edit([&](WordCardContent& c) { c.lexicalCategoryLabel = v.isEmpty() ? std::nullopt : std::optional(v); });
    }
    QString language() const { return content_.language; }
    void setLanguage(const QString& v) { edit([&](WordCardContent& c) { c.language = v; }); }
    QString transcription() const { return content_.transcription; }
    void setTranscription(const QString& v) { edit([&](WordCardContent& c) { c.transcription = v; }); }
    QString pictureUrl() const { return content_.pictureUrl.value_or(QString()); }
    void setPictureUrl(const QString& v) {
        edit([&](WordCardContent& c) { c.pictureUrl = v.isEmpty() ? std::nullopt : std::optional(v); });
    }
    QString definition() const { return content_.definition; }
    void setDefinition(const QString& v) { edit([&](WordCardContent& c) { c.definition = v; }); }
    QString example() const { return content_.example; }
    void setExample(const QString& v) { edit([&](WordCardContent& c) { c.example = v; }); }
    QString highlightedWord() const { return content_.highlightedWord; }
    void setHighlightedWord(const QString& v) { edit([&](WordCardContent& c) { c.highlightedWord = v; }); }
    QString picture() const { return content_.pictureUrl.value_or(QString()).trimmed(); }
    TermViewGridModel* grid() { return &grid_; }

signals:
    void changed();

private:
    template <typename F>
    void edit(F&& f) {
        WordCardContent next = content_;
        f(next);
        setContent(std::move(next));
    }
    WordCardContent content_;
    TermViewGridModel grid_;
};

// A saved term as a tile. QML gives a term id of the current deck (or C++ a term) and the
// switches; the tile reads `content`, the audio, the footer and the progress values.
class TermTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double termId READ termIdValue WRITE setTermIdValue NOTIFY changed)
    Q_PROPERTY(bool showTerm READ showTerm WRITE setShowTerm NOTIFY changed)
    Q_PROPERTY(bool showTranslation READ showTranslation WRITE setShowTranslation NOTIFY changed)
    Q_PROPERTY(bool showPartOfSpeech READ showPartOfSpeech WRITE setShowPartOfSpeech NOTIFY changed)
    Q_PROPERTY(bool showTranscription READ showTranscription WRITE setShowTranscription NOTIFY changed)
    Q_PROPERTY(bool showSoundsLike READ showSoundsLike WRITE setShowSoundsLike NOTIFY changed)
    Q_PROPERTY(bool showPicture READ showPicture WRITE setShowPicture NOTIFY changed)
    Q_PROPERTY(bool showDefinition READ showDefinition WRITE setShowDefinition NOTIFY changed)
    Q_PROPERTY(bool showExample READ showExample WRITE setShowExample NOTIFY changed)
    Q_PROPERTY(bool showAudioButton READ showAudioButton WRITE setShowAudioButton NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress WRITE setShowProgress NOTIFY changed)
    Q_PROPERTY(bool opensTermSheet READ opensTermSheet WRITE setOpensTermSheet NOTIFY changed)
    Q_PROPERTY(bool showProgressWithFooter READ showProgressWithFooter WRITE setShowProgressWithFooter NOTIFY changed)
    // Whether the owner gives footer content.
    Q_PROPERTY(bool hasFooter MEMBER hasFooter_ NOTIFY changed)

    Q_PROPERTY(tavirol::WordCardContentModel* content READ content CONSTANT)
    Q_PROPERTY(bool hasTerm READ hasTerm NOTIFY changed)
    Q_PROPERTY(bool audioShown READ audioShown NOTIFY changed)
    Q_PROPERTY(QString audioText READ audioText NOTIFY changed)
    Q_PROPERTY(QString audioLocale READ audioLocale NOTIFY changed)
    Q_PROPERTY(bool footerRow READ footerRow NOTIFY changed)
    Q_PROPERTY(bool footerProgress READ footerProgress NOTIFY changed)
    Q_PROPERTY(bool footerContent READ footerContent NOTIFY changed)
    Q_PROPERTY(bool moreShown READ moreShown NOTIFY changed)
    Q_PROPERTY(QDateTime lastReview READ lastReview NOTIFY changed)
    Q_PROPERTY(QDateTime nextReview READ nextReview NOTIFY changed)
    Q_PROPERTY(double memoryStability READ memoryStability NOTIFY changed)
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(bool learned READ learned NOTIFY changed)
    // Changes with every new term given (the tile's views start afresh).
    Q_PROPERTY(QString termKey READ termKey NOTIFY changed)
public:
    explicit TermTileModel(QObject* parent = nullptr);

    void setTerm(WordRef term);
    double termIdValue() const { return term_ ? static_cast<double>(term_->id) : -1; }
    void setTermIdValue(double id);

#define TAVIROL_TILE_SWITCH(name, Setter) \
    bool name() const { return switches_.name; } \
    void Setter(bool v) { if (switches_.name == v) return; switches_.name = v; rebuild(); }
    TAVIROL_TILE_SWITCH(showTerm, setShowTerm)
    TAVIROL_TILE_SWITCH(showTranslation, setShowTranslation)
    TAVIROL_TILE_SWITCH(showPartOfSpeech, setShowPartOfSpeech)
    TAVIROL_TILE_SWITCH(showTranscription, setShowTranscription)
    TAVIROL_TILE_SWITCH(showSoundsLike, setShowSoundsLike)
    TAVIROL_TILE_SWITCH(showPicture, setShowPicture)
    TAVIROL_TILE_SWITCH(showDefinition, setShowDefinition)
    TAVIROL_TILE_SWITCH(showExample, setShowExample)
    TAVIROL_TILE_SWITCH(showAudioButton, setShowAudioButton)
    TAVIROL_TILE_SWITCH(showProgress, setShowProgress)
    TAVIROL_TILE_SWITCH(opensTermSheet, setOpensTermSheet)
    TAVIROL_TILE_SWITCH(showProgressWithFooter, setShowProgressWithFooter)
#undef TAVIROL_TILE_SWITCH

    WordCardContentModel* content() { return &content_; }
    bool hasTerm() const { return term_ != nullptr; }
    bool audioShown() const;
    QString audioText() const;
    QString audioLocale() const;
    TermTileFooter footer() const;
    bool footerRow() const { return footer().hasRow(); }
    bool footerProgress() const { return footer().progress; }
    bool footerContent() const { return footer().footer; }
    bool moreShown() const { return footer().more; }
    QDateTime lastReview() const;
    QDateTime nextReview() const;
    double memoryStability() const;
    bool isNew() const;
    bool learned() const;
    QString termKey() const;

    // The "more" button: the term sheet for the term and its information.
    Q_INVOKABLE void openTermSheet();

signals:
    void changed();

private:
    void rebuild();
    WordRef term_;
    TermTileSwitches switches_;
    bool hasFooter_ = false;
    WordCardContentModel content_;
};

// The look of a pick card for QML: `state` is "plain", "pickable", "picked" or "have".
class WordPickLookModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(bool hasAddAction READ hasAddAction WRITE setHasAddAction NOTIFY changed)
    Q_PROPERTY(bool tinted READ tinted NOTIFY changed)
    Q_PROPERTY(QString border READ border NOTIFY changed)        // "none", "primary", "outline"
    Q_PROPERTY(QString addButton READ addButton NOTIFY changed)  // "none", "check", "plus"
    Q_PROPERTY(bool addTappable READ addTappable NOTIFY changed)
    Q_PROPERTY(bool inYourWordsTag READ inYourWordsTag NOTIFY changed)
    Q_PROPERTY(bool picked READ picked NOTIFY changed)
public:
    using QObject::QObject;
    QString state() const { return stateName_; }
    void setState(const QString& name);
    bool hasAddAction() const { return hasAdd_; }
    void setHasAddAction(bool v);
    bool tinted() const { return look().tinted; }
    QString border() const;
    QString addButton() const;
    bool addTappable() const { return look().addTappable; }
    bool inYourWordsTag() const { return look().inYourWordsTag; }
    bool picked() const { return state_ == WordPickState::picked; }

signals:
    void changed();

private:
    WordPickLook look() const { return WordCards::wordPickLook(state_, hasAdd_); }
    QString stateName_ = QStringLiteral("plain");
    WordPickState state_ = WordPickState::plain;
    bool hasAdd_ = false;
};

}  // namespace tavirol
