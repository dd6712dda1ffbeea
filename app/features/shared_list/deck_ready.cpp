/*
 * Turns a word deck into a picture card that is shared with a link, and drives the page that
 * previews it. A deck is first loaded into a DeckCardContent, and both the preview and the drawn
 * card get their values from it through the same property map. The page model keeps the route's
 * arguments, the loaded content and one busy flag; new arguments clear the content and start a
 * load. Sending and copying both pass through run, which holds the flag while the action is
 * awaited. Page objects are held by QPointer and tested again after a wait, as they may be
 * destroyed meanwhile.
 */
#include "features/shared_list/deck_ready.h"

#include "api/profile/profile_providers.h"
#include "core/navigation/app_navigation.h"
#include "platform/clipboard.h"
#include "services/firebase/analytics_service.h"
#include "services/i18n/i18n_service.h"
#include "services/logger/logger_service.h"
#include "shared/components/toast_service.h"
#include "shared/extensions/string_ext.h"
#include "shared/helpers/guarded.h"
#include "shared/repositories/word_lists_repository.h"
#include "shared/services/profile_service.h"

#include <QQmlEngine>

namespace tavirol {

namespace {

const DevLogger& readyLog() {
    static const DevLogger log(QStringLiteral("DeckReady"));
    return log;
}

void showDeckReadyError() {
    toastServicePod().showErrorToast(i18nServicePod().translate(QStringLiteral("shared_list.share.error")));
}

// The first non-empty of the two texts (each trimmed), entities decoded, first letter up.
QString deckCardText(const QString& details, const QString& own) {
    const QString first = details.trimmed().isEmpty() ? own.trimmed() : details.trimmed();
    // Entities are decoded before the first letter is raised; the other way round, a text that
    // starts with an entity would offer its ampersand as the first letter.
    return StringExt::capitalizeFirstLetter(StringExt::decodeHtmlEntities(first));
}

QVariantList wordsToVariant(const std::vector<DeckCardWord>& words) {
    QVariantList out;
    // A word without a picture gets an empty string, so the key is present in each map and holds a
    // string either way.
    for (const auto& w : words)
        out << QVariantMap{{QStringLiteral("meaning"), w.meaning},
                           {QStringLiteral("word"), w.word},
                           {QStringLiteral("picture"), w.picture ? w.picture->toString() : QString()}};
    return out;
}

}  // namespace

// ---- the card ---------------------------------------------------------------------------

QVariantMap DeckShareCard::properties(const DeckCardContent& content, const QString& ownerName,
                                      const std::vector<DeckCardWord>& words) {
    // The total goes out as a double, the number type of JavaScript, which holds whole counts
    // exactly up to 2^53.
    return {{QStringLiteral("ownerName"), ownerName},
            {QStringLiteral("title"), content.title},
            {QStringLiteral("words"), wordsToVariant(words)},
            {QStringLiteral("total"), double(content.total)}};
}

ShareCardView DeckShareCard::view(const DeckCardContent& content, const QString& ownerName,
                                  const std::optional<std::vector<DeckCardWord>>& words) {
    // Given words replace the content's even when the given list is empty; only nullopt falls back
    // to the content. Both branches are lvalues, so this refers to an existing vector and copies
    // nothing.
    const std::vector<DeckCardWord>& shown = words ? *words : content.words;
    ShareCardView card;
    card.qmlFile = kQmlFile;
    card.properties = properties(content, ownerName, shown);
    card.language = ShareCardLanguage::of(content.course, i18nServicePod().currentLocale().tag());
    // Words without a picture add nothing here, so this list can be shorter than the words and its
    // indexes do not match theirs.
    for (const auto& w : shown)
        if (w.picture) card.pictures.push_back(*w.picture);
    return card;
}

std::optional<QUrl> deckPictureUrl(const WordIsar& term) {
    if (!term.information) return std::nullopt;
    const auto address = term.information->dictionaryThumbnailImageUrl();
    // An address of blanks counts as none, so a returned value means there is something to try,
    // not that it will load.
    if (!address || address->trimmed().isEmpty()) return std::nullopt;
    return QUrl(address->trimmed());
}

QCoro::Task<DeckCardContent> loadDeckCardContent(WordList deck, TermListShare share, LearningCourse course) {
    auto reading = DeckCreator::stored(std::move(deck));
    WordList list = co_await std::move(reading);
    // These are copies, so loading details leaves the list itself alone. The minimum keeps the end
    // iterator in range: a deck of 10 words examines 10, a deck of 40 examines 24.
    std::vector<WordIsar> examined(list.words.begin(),
                                   list.words.begin() + std::ptrdiff_t(std::min(list.words.size(), DeckShareCard::kExamined)));
    WordListsRepository repo;
    auto opening = repo.database();
    const auto db = co_await std::move(opening);
    // Details must be loaded before the pick below, because deckPictureUrl reads them. A term that
    // fails is logged and stays in the selection with what it holds, so one bad word does not cost
    // the whole card.
    for (auto& term : examined) {
        try {
            WordIsarLinks::load(*db, term);
        } catch (const std::exception& e) {
            readyLog().error(QStringLiteral("Failed to load a word for the deck card"), LogError(e));
        }
    }
    // If only the 2nd and 5th terms have a picture, the card shows terms 2, 5, 1, 3, 4, 6.
    const auto shown = DeckShareCard::pick(examined, [](const WordIsar& t) { return deckPictureUrl(t).has_value(); });
    DeckCardContent content;
    content.title = list.wordListName.trimmed().isEmpty() ? share.title : list.wordListName.trimmed();
    content.course = list.course ? *list.course : course;
    // Counts the whole list, not the examined part: a deck of 40 words shows 6 and reports 40.
    content.total = std::int64_t(list.words.size());
    for (const auto& term : shown) {
        // Missing details become empty strings, which makes deckCardText fall back to the term's
        // own text and translation.
        const QString detailsText = term.information ? term.information->text : QString();
        const QString detailsTranslation = term.information ? term.information->translation : QString();
        // The values follow the field order of DeckCardWord: meaning, picture, word. Swapping the
        // two texts would still compile.
        content.words.push_back(DeckCardWord{deckCardText(detailsTranslation, term.translation), deckPictureUrl(term),
                                             deckCardText(detailsText, term.text)});
    }
    co_return content;
}

QCoro::Task<std::vector<DeckCardWord>> withLoadedPictures(QPointer<QQuickItem> context, std::vector<DeckCardWord> words) {
    // The engine is looked up before the first wait, while the context is still there to ask.
    QPointer<QQmlEngine> engine = context ? qmlEngine(context) : nullptr;
    // All at once: each load runs into its own outcome, then each is awaited.
    std::vector<std::shared_ptr<SharedOutcome<bool>>> loads;
    for (const auto& w : words) {
        auto outcome = std::make_shared<SharedOutcome<bool>>();
        if (w.picture) {
            // Each load has its own limit and the limits run side by side, so six slow pictures
            // cost about 4 seconds together, not 24.
            auto limited = withTimeout(ShareCardPicture::preload(engine, *w.picture), std::chrono::seconds(4),
                                       QStringLiteral("A deck card picture"));
            shareTask(std::move(limited), outcome);
        } else {
            // A word without a picture gets an outcome that has already ended with false. This
            // keeps one entry per word, so the index in the next loop fits both lists.
            outcome->value = false;
            outcome->end();
        }
        loads.push_back(std::move(outcome));
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Starts as false for each word, so a timeout or a thrown failure counts as not loaded.
        // The catch sits inside the loop, and the remaining pictures are still awaited.
        bool loaded = false;
        try {
            auto waiting = awaitShared(loads[i]);
            loaded = co_await std::move(waiting);
        } catch (const std::exception& e) {
            readyLog().warning(QStringLiteral("A deck card picture did not load"), LogError(e));
        }
        if (!loaded) words[i].picture.reset();
    }
    co_return words;
}

QString deckOwnerName() {
    // No profile (nobody signed in, or not reachable): no name.
    return guarded(readyLog(), QStringLiteral("Reading the user name"), [] {
        // Two things can be absent, the provider's value and the name within it; valueOr folds the
        // first case into the second.
        const auto name = profileUsernameProvider().value().valueOr(std::nullopt);
        return name ? name->trimmed() : QString();
    }, QString());
}

QCoro::Task<void> sendDeck(QPointer<QQuickItem> context, WordList deck, TermListShare share,
                           std::optional<QString> ownerName) {
    try {
        // A given name wins even when it is empty; the profile is read only for nullopt.
        const QString owner = (ownerName ? *ownerName : deckOwnerName()).trimmed();
        // Only a fallback: loadDeckCardContent prefers the deck's own course when it has one.
        const LearningCourse course = currentLearningCourseProvider().value();
        auto loading = loadDeckCardContent(std::move(deck), share, course);
        const DeckCardContent content = co_await std::move(loading);
        // The link is started before the pictures are awaited and is handed to shareCard while it
        // may still be pending, so the two waits overlap.
        const PendingShareLink link = startShareLink(SharedListShareLink::forCode(share.code));
        // The item may go during any wait, so it is tested after this one and again after the
        // pictures. Stopping here is quiet: no toast appears for a page that was left.
        if (!context) co_return;
        auto pictures = withLoadedPictures(context, content.words);
        const std::vector<DeckCardWord> words = co_await std::move(pictures);
        if (!context) co_return;
        // Uses the words that came back from the picture step, not the content's, so the card
        // lists only pictures that loaded.
        ShareCardView card = DeckShareCard::view(content, owner, words);
        const QString caption = i18nServicePod().translate(QStringLiteral("shared_list.card.caption"), {content.title});
        auto sharing = shareCard(context, caption, std::move(card), ShareCardSpot::sharedList, link);
        co_await std::move(sharing);
    } catch (const std::exception& e) {
        // The failure ends here and is not thrown on, so run sees a normal finish and does not
        // show the same toast again.
        readyLog().error(QStringLiteral("Failed to send a deck"), LogError(e));
        showDeckReadyError();
    }
}

QCoro::Task<void> copyDeckLink(TermListShare share) {
    // Stands outside the try on purpose of who reports: a link that cannot be made is thrown to
    // the caller, and both run and DeckLinkRowModel::copy log it and show the error toast.
    auto linking = SharedListShareLink::forCode(share.code);
    const QString link = co_await std::move(linking);
    try {
        clipboardPod().setText(link);
    } catch (const std::exception& e) {
        readyLog().error(QStringLiteral("Failed to copy a deck link"), LogError(e));
        showDeckReadyError();
        // Returns instead of throwing, because the toast has been shown already; going on would
        // also announce a copy that did not happen.
        co_return;
    }
    // The link is on the clipboard by now, so a failure to log the share is only a warning and the
    // success toast still follows.
    try {
        auto logging = analyticsServicePod().logShare(QStringLiteral("shared_list"), share.code, QStringLiteral("copy_link"));
        co_await std::move(logging);
    } catch (const std::exception& e) {
        readyLog().warning(QStringLiteral("Failed to log the share"), LogError(e));
    }
    toastServicePod().showSuccessToast(i18nServicePod().translate(QStringLiteral("shared_list.manage.copied")));
}

// ---- the page -----------------------------------------------------------------------------

DeckReadyModel::DeckReadyModel(QObject* parent) : QObject(parent) {
    // The text and the card's language are computed on each read, so announcing a change is enough
    // to have them read again in the new language.
    followInterfaceLanguage(this, [this] { emit changed(); });
}

QVariant DeckReadyModel::routeExtra() const { return args_ ? QVariant::fromValue(*args_) : QVariant(); }

void DeckReadyModel::setRouteExtra(const QVariant& extra) {
    // An extra of another type is ignored and the present arguments stay.
    if (!extra.canConvert<DeckReadyArgs>()) return;
    setArgs(extra.value<DeckReadyArgs>());
}

void DeckReadyModel::setArgs(DeckReadyArgs args) {
    args_ = std::move(args);
    // Cleared before the signal, so cardReady turns false at once and the old deck's card is not
    // shown with the new arguments.
    content_.reset();
    emit changed();
    // Dropping the task does not cancel it: a QCoro coroutine starts at once and runs on after its
    // Task object is gone.
    auto loading = loadContent();
    Q_UNUSED(loading);
}

QString DeckReadyModel::visibility() const {
    return args_ ? DeckVisibilities::value(args_->share.visibility) : QStringLiteral("link");
}

QString DeckReadyModel::text() const {
    // The key is built from the visibility: "link" gives "shared_list.ready.link_text". As
    // visibility() falls back to "link", a key also exists before the arguments arrive.
    return guarded(readyLog(), QStringLiteral("Translating the ready text"),
                   [this] { return i18nServicePod().translate(QStringLiteral("shared_list.ready.") + visibility() + QStringLiteral("_text")); },
                   QString());
}

QVariantMap DeckReadyModel::cardProperties() const {
    if (!content_) return {};
    return guarded(readyLog(), QStringLiteral("Showing the deck card"), [this] {
        // The preview takes the pictures' addresses as they are, without the preload step of
        // sendDeck. The language is added to the map here, while the drawn card carries it in a
        // separate field.
        QVariantMap out = DeckShareCard::properties(*content_, deckOwnerName(), content_->words);
        out.insert(QStringLiteral("language"),
                   ShareCardLanguage::of(content_->course, i18nServicePod().currentLocale().tag()).toVariant());
        return out;
    }, QVariantMap());
}

QCoro::Task<void> DeckReadyModel::loadContent() {
    if (!args_) co_return;
    QPointer<DeckReadyModel> self(this);
    // A copy, because args_ can be replaced during the wait; it is also what the answer is
    // compared with afterwards.
    const DeckReadyArgs args = *args_;
    try {
        const LearningCourse course = currentLearningCourseProvider().value();
        auto loading = loadDeckCardContent(args.list, args.share, course);
        DeckCardContent content = co_await std::move(loading);
        // Drops an answer that came too late: if code A is loading and the page gets code B, A's
        // content is not stored. The self test must come first, since the others read members.
        if (!self || !args_ || args_->share.code != args.share.code) co_return;
        content_ = std::move(content);
        emit changed();
    } catch (const std::exception& e) {
        // No toast here: the preview just stays unready. Sending does not depend on it, because
        // sendDeck loads the content itself.
        readyLog().error(QStringLiteral("Failed to load the deck card"), LogError(e));
    }
}

QCoro::Task<void> DeckReadyModel::run(std::function<QCoro::Task<void>()> action) {
    // The flag is tested and set with no wait in between, so a second tap during an action is
    // dropped, not queued.
    if (busy_) co_return;
    QPointer<DeckReadyModel> self(this);
    busy_ = true;
    emit changed();
    try {
        // The action was taken by value, so it and its captures live in this coroutine's frame
        // until the awaited work ends.
        auto running = action();
        co_await std::move(running);
    } catch (const std::exception& e) {
        readyLog().error(QStringLiteral("Deck ready action failed"), LogError(e));
        showDeckReadyError();
    }
    // The model may have been destroyed during the wait, so no member is touched before this test.
    // A caught failure also gets here and frees the flag.
    if (!self) co_return;
    busy_ = false;
    emit changed();
}

void DeckReadyModel::send(QQuickItem* context) {
    if (!args_ || busy_) return;
    QPointer<QQuickItem> item(context);
    const DeckReadyArgs args = *args_;
    // Captures copies and not the model, so a send goes on when the model is gone; only the loss
    // of the item stops it.
    auto running = run([item, args]() { return sendDeck(item, args.list, args.share); });
    Q_UNUSED(running);
}

void DeckReadyModel::copyLink() {
    if (!args_ || busy_) return;
    const TermListShare share = args_->share;
    auto running = run([share]() { return copyDeckLink(share); });
    Q_UNUSED(running);
}

void DeckReadyModel::done() {
    guarded(readyLog(), QStringLiteral("Closing the deck ready page"), [] { appNavigationPod().pop(); });
}

}  // namespace tavirol
