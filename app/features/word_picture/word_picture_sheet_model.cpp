/*
 * Runs the own-picture sheet: it looks up the term for the id it is given, starts the picture work
 * and reports the result. choose() and useTavirolPicture() check that work may start, then launch
 * a coroutine that sets busy, awaits the picture service and hands over to finish(), which reloads
 * the deck and closes the sheet. The sheet can be dismissed while a coroutine waits, so each one
 * works on copies of the members and checks a shared alive flag before it touches the model again.
 */
#include "features/word_picture/word_picture_sheet_model.h"

#include "core/navigation/app_navigation.h"
#include "services/firebase/remote_config.h"
#include "services/i18n/i18n_service.h"
#include "shared/components/toast_service.h"
#include "shared/helpers/guarded.h"
#include "shared/services/word_pictures/word_pictures_service.h"
#include "shared/services/words_service.h"
#include "shared/services/words_sync/words_sync_user.h"

#include <QUrl>

namespace tavirol {

namespace {

// Default ports, each call going to the app's services at that moment, so nothing is cached here.
class AppWordPictureSheetPorts final : public WordPictureSheetPorts {
public:
    // Walks the current deck from the start and gives null when no word has the id.
    WordRef findTerm(std::int64_t id) const override {
        for (const WordRef& w : wordsServicePod().currentDeck()) {
            if (w->id == id) return w;
        }
        return nullptr;
    }
    QCoro::Task<void> reloadDeck() override {
        QCoro::Task<void> reloading = wordsServicePod().reloadDeck();
        co_await reloading;
    }
    bool isWordsSyncEnabled() const override { return remoteConfigPod().isWordsSyncEnabled(); }
    std::optional<QString> syncUserId() const override { return wordsSyncUserPod().syncUserId(); }
};

const DevLogger& wordPictureSheetLog() {
    static const DevLogger log(QStringLiteral("word-pictures"));
    return log;
}

void showWordPictureError(const QString& key) { toastServicePod().showTranslatedErrorToast(key); }

// Looks for the key in the root stack, which tells finish() whether the sheet was already
// dismissed.
bool sheetIsOpen(int key) {
    for (const auto& page : appNavigationPod().rootStack()) {
        if (page.key == key) return true;
    }
    return false;
}

}  // namespace

const Pod<WordPictureSheetPorts> wordPictureSheetPortsPod([] { return std::make_shared<AppWordPictureSheetPorts>(); });

// Only savedForLater depends on the user: with an account the text is the offline one, without it
// the guest one. The switch has no default branch, so the last return serves only values outside
// the listed outcomes.
std::optional<WordPictureToast> wordPictureToastFor(WordPictureOutcome outcome, bool accountUser) {
    switch (outcome) {
        case WordPictureOutcome::cancelled: return std::nullopt;
        case WordPictureOutcome::saved: return WordPictureToast{"success", "word_picture.toast.saved"};
        case WordPictureOutcome::savedForLater:
            return accountUser ? WordPictureToast{"info", "word_picture.toast.saved_offline"}
                               : WordPictureToast{"info", "word_picture.toast.saved_guest"};
        case WordPictureOutcome::dailyLimit: return WordPictureToast{"info", "word_picture.toast.daily_limit"};
        case WordPictureOutcome::totalLimit: return WordPictureToast{"error", "word_picture.toast.total_limit"};
        case WordPictureOutcome::unreadable: return WordPictureToast{"error", "word_picture.toast.unreadable"};
    }
    return std::nullopt;
}

WordPictureSheetModel::WordPictureSheetModel(QObject* parent) : QObject(parent) {}
// Coroutines still waiting hold their own shared pointer to this flag, so they can read it after
// the model is gone.
WordPictureSheetModel::~WordPictureSheetModel() { *alive_ = false; }

int WordPictureSheetModel::open(std::int64_t termId) {
    return appNavigationPod().openSheet(QUrl(kSheetUrl), {{QStringLiteral("termId"), QVariant::fromValue(termId)}},
                                        QStringLiteral("wordPicture"));
}

void WordPictureSheetModel::setTermIdValue(double id) {
    // The property is a double on the QML side; whole numbers up to 2^53 come through unchanged.
    const auto value = static_cast<qint64>(id);
    // The same id again does nothing, so the term is not looked up anew after a deck reload. The
    // initial id is -1, with no term.
    if (value == termId_) return;
    termId_ = value;
    // A deck that cannot be read leaves the sheet without a term: its buttons do nothing.
    term_ = guarded(wordPictureSheetLog(), QStringLiteral("Finding the term"),
                    [value] { return wordPictureSheetPortsPod().findTerm(value); }, nullptr);
    emit changed();
}

bool WordPictureSheetModel::hasOwnPicture() const {
    return term_ && term_->information && term_->information->hasOwnPicture();
}

QString WordPictureSheetModel::resetLabel() const {
    const bool dictionaryPicture = term_ && term_->information && term_->information->dictionaryLargeImageUrl();
    return dictionaryPicture ? QStringLiteral("word_picture.use_tavirol") : QStringLiteral("word_picture.remove");
}

void WordPictureSheetModel::setBusy(bool busy) {
    // Signals only a real change, which spares the bindings needless updates.
    if (busy_ == busy) return;
    busy_ = busy;
    emit changed();
}

void WordPictureSheetModel::choose(PhotoSource source) {
    // The only guard against a second run: chooseAsync() checks neither busy_ nor the term itself.
    if (busy_ || !term_) return;
    // QCoro tasks start at once and are not cancelled when the handle goes, so the work continues
    // after this function returns.
    [[maybe_unused]] QCoro::Task<void> running = chooseAsync(source);
}

void WordPictureSheetModel::useTavirolPicture() {
    // Needs an own picture to remove, so a term without one is left alone.
    if (busy_ || !hasOwnPicture()) return;
    [[maybe_unused]] QCoro::Task<void> running = resetAsync();
}

QCoro::Task<void> WordPictureSheetModel::chooseAsync(PhotoSource source) {
    // Copied before the first co_await, since the model may be destroyed during any wait and its
    // members must not be read then.
    auto alive = alive_;
    const WordRef term = term_;
    const int sheetKey = sheetKey_;
    setBusy(true);
    // Who the picture is kept for; when that cannot be read, the choice ends with the error.
    const auto users = guarded(wordPictureSheetLog(), QStringLiteral("Reading the sync user"), [] {
        auto& ports = wordPictureSheetPortsPod();
        const std::optional<QString> syncUser = ports.syncUserId();
        // The outer optional says whether the reading worked, the inner ones whether there is a
        // user. With a user but sync switched off, the first is set and the second empty: nothing
        // is given for upload, yet the toast still treats the person as an account user.
        return std::optional(std::pair(syncUser, ports.isWordsSyncEnabled() ? syncUser : std::nullopt));
    }, std::nullopt, showWordPictureError);
    if (!users) {
        // No co_await has run yet, so the model is still there and needs no alive check.
        setBusy(false);
        co_return;
    }
    const auto& [syncUser, uploadUser] = *users;
    std::optional<WordPictureOutcome> outcome;
    try {
        QCoro::Task<WordPictureOutcome> picking = wordPicturesServicePod().pickFor(term, source, uploadUser);
        outcome = co_await picking;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("word-pictures")).error(QStringLiteral("Choosing a word picture failed"), LogError(e));
        toastServicePod().showTranslatedErrorToast(errorKeyOf(e));
    }
    // An empty outcome means the service threw and the error toast has been shown. Like a
    // cancelled choice, it skips finish(), so the sheet stays open for another try.
    if (!outcome || *outcome == WordPictureOutcome::cancelled) {
        if (*alive) setBusy(false);
        co_return;
    }
    // The toast shows even when the sheet was dismissed meanwhile.
    if (const auto toast = wordPictureToastFor(*outcome, syncUser.has_value())) {
        const QString text = i18nServicePod().translate(toast->key);
        if (toast->kind == QLatin1String("success")) toastServicePod().showSuccessToast(text);
        else if (toast->kind == QLatin1String("error")) toastServicePod().showErrorToast(text);
        else toastServicePod().showInfoToast(text);
    }
    // Reached for the limit and unreadable outcomes too, so these also close the sheet after their
    // toast.
    QCoro::Task<void> finishing = finish(sheetKey);
    co_await finishing;
    // Checked again because closing the sheet in finish() may have destroyed the model.
    if (*alive) setBusy(false);
}

QCoro::Task<void> WordPictureSheetModel::resetAsync() {
    auto alive = alive_;
    const WordRef term = term_;
    const int sheetKey = sheetKey_;
    setBusy(true);
    // Stays false when the service throws; then the deck is not reloaded and the sheet remains
    // open under the error toast.
    bool done = false;
    try {
        QCoro::Task<void> resetting = wordPicturesServicePod().useTavirolPicture(term);
        co_await resetting;
        done = true;
    } catch (const std::exception& e) {
        DevLogger(QStringLiteral("word-pictures")).error(QStringLiteral("Going back to the dictionary picture failed"), LogError(e));
        toastServicePod().showTranslatedErrorToast(errorKeyOf(e));
    }
    if (done) {
        QCoro::Task<void> finishing = finish(sheetKey);
        co_await finishing;
    }
    if (*alive) setBusy(false);
}

// Static and given the key by value, so it can run to its end after the model is destroyed.
QCoro::Task<void> WordPictureSheetModel::finish(int sheetKey) {
    // The deck then holds the changed dictionary details.
    try {
        QCoro::Task<void> reloading = wordPictureSheetPortsPod().reloadDeck();
        co_await reloading;
    } catch (const std::exception& e) {
        // A failed reload is only logged: the picture work is already over, so the sheet still
        // closes.
        DevLogger(QStringLiteral("word-pictures")).error(QStringLiteral("Reloading the deck failed"), LogError(e));
    }
    // A sheet the user dismissed during the reload is no longer in the stack and is not closed a
    // second time.
    if (sheetIsOpen(sheetKey)) appNavigationPod().closeSheet(sheetKey);
}

}  // namespace tavirol
