/*
 * Turns a stored term and a set of switches into the content that word cards and term tiles show.
 * List preferences become switches, termTileContent picks the allowed fields of the term, and
 * gridData reshapes them for the grid that draws the heading. TermTileModel holds the term and
 * pushes new content through WordCardContentModel, while it works out footer, audio and review
 * values from the term on each read. WordPickLookModel stands apart and translates a pick state
 * into names for QML.
 */
#include "shared/components/word_card.h"

#include "features/term_view/term_sheets.h"
#include "services/logger/logger_service.h"
#include "shared/components/term_actions_modal.h"

namespace tavirol {

namespace {
// A static inside the function is built on first use, which avoids depending on the order in which
// other files' globals are made.
const DevLogger& wordCardLog() {
    static const DevLogger l(QStringLiteral("word-card"));
    return l;
}
}  // namespace

TermTileSwitches WordCards::listSwitches(const WordListPreferences& p) {
    auto shows = [&](WordCardDetail d) { return WordListPreferencesX::shows(p, d); };
    TermTileSwitches s;
    // The word stays on when translations are off, whatever the word detail says, so that a tile
    // has a heading: word off and translations off still gives showTerm = true.
    s.showTerm = shows(WordCardDetail::word) || !p.showTranslations;
    s.showTranslation = p.showTranslations;
    s.showPartOfSpeech = shows(WordCardDetail::partOfSpeech);
    s.showTranscription = shows(WordCardDetail::pronunciation);
    s.showSoundsLike = shows(WordCardDetail::soundsLike);
    s.showPicture = shows(WordCardDetail::picture);
    s.showDefinition = shows(WordCardDetail::definition);
    s.showExample = shows(WordCardDetail::example);
    return s;
}

WordCardContent WordCards::termTileContent(const WordIsar& term, const TermTileSwitches& s) {
    WordCardContent c;
    // Points into the caller's term, so it is valid only during this call. Without information the
    // fields below stay at their defaults, but the heading mode, example and highlighted word are
    // still set.
    const TermInformation* info = term.information ? &*term.information : nullptr;
    if (info) {
        if (s.showTerm) {
            c.text = info->text;
            c.prefix = info->prefix.value_or(QString());
        }
        if (s.showTranslation) c.translation = info->translation;
        if (s.showPartOfSpeech) {
            c.lexicalCategory = info->lexicalCategory;
            c.lexicalCategoryLabel = info->displayLexicalCategory();
        }
        c.language = info->language;
        if (s.showTranscription) c.transcription = info->displayTranscription().value_or(QString());
        c.soundsLike = s.showSoundsLike;
        c.readerLanguage = info->translationLanguage;
        if (s.showPicture) {
            auto own = info->ownThumbnailImageUrl();
            // The user's own picture wins unless its address is missing or blank; an address of
            // spaces only falls back to the dictionary's picture.
            c.pictureUrl = own && !own->trimmed().isEmpty() ? own : info->dictionaryThumbnailImageUrl();
        }
        if (s.showDefinition) c.definition = info->definition;
    }
    c.headingMode = s.showTerm ? TermViewHeadingMode::term : TermViewHeadingMode::translation;
    if (s.showExample) c.example = WordIsarX::displayExample(term);
    c.highlightedWord = WordIsarX::displayText(term);
    return c;
}

TermTileFooter WordCards::termTileFooter(const WordIsar& term, const TermTileSwitches& s, bool hasFooter) {
    TermTileFooter f;
    // When a footer and progress are both wanted, showProgressWithFooter decides whether progress
    // joins it. With that switch off, a tile with a footer shows the footer alone, and one without
    // a footer still shows its progress.
    if (s.showProgress && hasFooter) {
        f.footer = true;
        f.progress = s.showProgressWithFooter;
    } else {
        f.progress = s.showProgress;
        f.footer = hasFooter;
    }
    // Set last, because hasRow() is asked of the footer filled in above. The term's information is
    // required because openTermSheet() dereferences it.
    f.more = f.hasRow() && s.opensTermSheet && term.information.has_value();
    return f;
}

std::optional<std::pair<QString, QString>> WordCards::termTileAudio(const WordIsar& term) {
    // A blank language counts as no audio, as the language is what audioLocale() hands out for
    // speaking the text.
    if (!term.information || term.information->language.trimmed().isEmpty()) return std::nullopt;
    return std::pair{term.information->text, term.information->language};
}

WordPickLook WordCards::wordPickLook(WordPickState state, bool hasAddAction) {
    using B = WordPickLook::Border;
    using A = WordPickLook::AddButton;
    // The braces fill WordPickLook by position, so reordering its fields would change these looks
    // without an error. With an add action neither the picked nor the pickable look has a border;
    // "have" ignores the add action.
    switch (state) {
        case WordPickState::picked:
            return hasAddAction ? WordPickLook{true, B::none, A::check, false, false}
                                : WordPickLook{true, B::primary, A::check, false, false};
        case WordPickState::pickable:
            return hasAddAction ? WordPickLook{false, B::none, A::plus, true, false}
                                : WordPickLook{false, B::outline, A::plus, false, false};
        case WordPickState::have: return WordPickLook{false, B::none, A::none, false, true};
        case WordPickState::plain: break;
    }
    return {};
}

// The match is exact and case-sensitive. An unknown name gives nullopt and not plain, which leaves
// the fallback to the caller.
std::optional<WordPickState> WordCards::pickStateFromName(const QString& name) {
    if (name == QLatin1String("plain")) return WordPickState::plain;
    if (name == QLatin1String("pickable")) return WordPickState::pickable;
    if (name == QLatin1String("picked")) return WordPickState::picked;
    if (name == QLatin1String("have")) return WordPickState::have;
    return std::nullopt;
}

TermViewGridData WordCards::gridData(const WordCardContent& c) {
    TermViewGridData d;
    d.text = c.text;
    d.translation = c.translation;
    d.prefix = c.prefix;
    d.lexicalCategory = c.lexicalCategory;
    d.lexicalCategoryLabel = c.lexicalCategoryLabel;
    d.transcription = c.transcription;
    d.headingMode = c.headingMode;
    // Only a given speech locale lights the heading up while it is spoken.
    if (c.speechLocale && !c.speechLocale->isEmpty()) d.locale = LocaleCode(*c.speechLocale);
    // Both are needed: the switch alone does nothing for content without a language.
    if (c.soundsLike && !c.language.isEmpty()) {
        // The sounds-like line reads its languages from a record.
        TermInformation info;
        info.text = c.text;
        info.language = c.language;
        info.translation = c.translation;
        info.translationLanguage = c.readerLanguage;
        d.termInformation = std::move(info);
        d.soundsLike = true;
    }
    return d;
}

// ---- WordCardContentModel ----

WordCardContentModel::WordCardContentModel(QObject* parent) : QObject(parent) {
    // Fills the grid at once, because setContent() returns early for content equal to the default
    // and would then leave the grid without data.
    grid_.setData(WordCards::gridData(content_));
}

void WordCardContentModel::setContent(WordCardContent content) {
    if (content == content_) return;
    content_ = std::move(content);
    // The grid is updated before the signal, so a listener that reads it on changed finds the new
    // data.
    grid_.setData(WordCards::gridData(content_));
    emit changed();
}

// ---- TermTileModel ----

TermTileModel::TermTileModel(QObject* parent) : QObject(parent) {}

// There is no test for an equal term, since the same term may come back with new review dates.
// Equal content is filtered out later by setContent().
void TermTileModel::setTerm(WordRef term) {
    term_ = std::move(term);
    rebuild();
}

void TermTileModel::setTermIdValue(double id) {
    WordRef found;
    try {
        // QML hands the id over as a double, which is exact for whole numbers up to 2^53. If the
        // lookup throws, found stays null and the tile is emptied, so it doesn't go on showing the
        // previous term.
        found = termActionsStorePod().findTerm(static_cast<std::int64_t>(id));
    } catch (const std::exception& e) {
        wordCardLog().warning(QStringLiteral("Finding the tile's term failed: ") + QString::fromUtf8(e.what()));
    }
    setTerm(std::move(found));
}

void TermTileModel::rebuild() {
    content_.setContent(term_ ? WordCards::termTileContent(*term_, switches_) : WordCardContent{});
    // Emitted even if the content came out equal, because footer, audio and review values also
    // depend on the term and the switches.
    emit changed();
}

bool TermTileModel::audioShown() const {
    // Only this test looks at the button's switch; audioText() and audioLocale() give their values
    // even while the button is hidden.
    return term_ && switches_.showAudioButton && WordCards::termTileAudio(*term_).has_value();
}
QString TermTileModel::audioText() const {
    const auto a = term_ ? WordCards::termTileAudio(*term_) : std::nullopt;
    return a ? a->first : QString();
}
QString TermTileModel::audioLocale() const {
    const auto a = term_ ? WordCards::termTileAudio(*term_) : std::nullopt;
    return a ? a->second : QString();
}
TermTileFooter TermTileModel::footer() const {
    return term_ ? WordCards::termTileFooter(*term_, switches_, hasFooter_) : TermTileFooter{};
}
QDateTime TermTileModel::lastReview() const { return term_ ? term_->lastRepetitionDate.toLocal() : QDateTime(); }
QDateTime TermTileModel::nextReview() const { return term_ ? term_->nextRepetitionDate.toLocal() : QDateTime(); }
double TermTileModel::memoryStability() const {
    // -1 tells QML that there is no value, either for want of a term or because the term has no
    // stability yet.
    return term_ && term_->memoryStability ? *term_->memoryStability : -1;
}
// A tile without a term counts as new, yet learned() is false for it.
bool TermTileModel::isNew() const { return !term_ || term_->repetitions.isEmpty(); }
bool TermTileModel::learned() const { return term_ && WordIsarX::isLearned(*term_); }
QString TermTileModel::termKey() const {
    // Joins the id and the time of the last review, so the key changes after a review even though
    // the term is the same: id 42 reviewed at 1700 micros gives "42-1700".
    return term_ ? QString::number(term_->id) + QLatin1Char('-') + QString::number(term_->lastRepetitionDate.micros)
                 : QString();
}

void TermTileModel::openTermSheet() {
    if (!term_ || !moreShown()) return;
    // A failure is logged and goes no further, so the tile stays usable when the sheet can't be
    // opened.
    try {
        TermSheets::openSheetForInformation(*term_->information, *term_);
    } catch (const std::exception& e) {
        wordCardLog().error(QStringLiteral("Opening the term sheet failed"), e);
    }
}

// ---- WordPickLookModel ----

void WordPickLookModel::setState(const QString& name) {
    const auto parsed = WordCards::pickStateFromName(name);
    const WordPickState next = parsed.value_or(WordPickState::plain);
    if (name == stateName_ && next == state_) return;
    // An unknown name is stored as "plain", so the name that is kept agrees with the state that is
    // used.
    stateName_ = parsed ? name : QStringLiteral("plain");
    state_ = next;
    emit changed();
}

void WordPickLookModel::setHasAddAction(bool v) {
    if (v == hasAdd_) return;
    hasAdd_ = v;
    emit changed();
}

QString WordPickLookModel::border() const {
    // Without a default case, compilers can warn here when a new border is added and has no name
    // yet.
    switch (look().border) {
        case WordPickLook::Border::primary: return QStringLiteral("primary");
        case WordPickLook::Border::outline: return QStringLiteral("outline");
        case WordPickLook::Border::none: break;
    }
    return QStringLiteral("none");
}

QString WordPickLookModel::addButton() const {
    switch (look().addButton) {
        case WordPickLook::AddButton::check: return QStringLiteral("check");
        case WordPickLook::AddButton::plus: return QStringLiteral("plus");
        case WordPickLook::AddButton::none: break;
    }
    return QStringLiteral("none");
}

}  // namespace tavirol
