/*
 * Backs the sheet of one term: setting an id looks the term up through the store pod, and the
 * actions then work on the term held from that lookup. Marking runs as a coroutine under a busy
 * flag, while deletion is started and left to run. The actions also close the sheet whose key the
 * caller passes in. Store and navigation are reached through pods, so a coroutine or callback can
 * finish without the model.
 */
#include "shared/components/term_actions_modal.h"

#include "core/navigation/app_navigation.h"
#include "features/word_picture/word_picture_sheet_model.h"
#include "platform/toast_presenter.h"
#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/components/confirmation_modal.h"
#include "shared/helpers/guarded.h"
#include "shared/models/word_isar.h"
#include "shared/services/words_service.h"

namespace tavirol {

namespace {

class WordsServiceStore final : public TermActionsStore {
public:
    // Searches only the current deck, word by word; an id outside it gives null, and without a
    // term the model's actions do nothing.
    WordRef findTerm(std::int64_t id) const override {
        for (const WordRef& w : wordsServicePod().currentDeck()) {
            if (w->id == id) return w;
        }
        return nullptr;
    }
    QCoro::Task<void> markAsLearned(WordRef term) override {
        auto saving = wordsServicePod().markAsLearned(std::move(term));
        // Waiting here keeps this task unfinished until the service is done, and passes the
        // service's exception on to runToggle.
        co_await saving;
    }
    QCoro::Task<void> markAsRevisionNeeded(WordRef term) override {
        auto saving = wordsServicePod().markAsRevisionNeeded(std::move(term));
        co_await saving;
    }
    void deleteTerm(WordRef term) override {
        // Dropping the task does not cancel it: a QCoro coroutine starts when called and runs on
        // after its handle is gone.
        [[maybe_unused]] QCoro::Task<void> deleting = wordsServicePod().deleteTerm(std::move(term));
    }
};

const DevLogger& termActionsLog() {
    static const DevLogger log(QStringLiteral("TermActions"));
    return log;
}

// A failure the user asked for is shown as a toast with its key.
void showErrorToast(const QString& key) { toastPresenterPod().showTranslatedErrorToast(key); }

bool sheetIsOpen(int key) {
    for (const auto& page : appNavigationPod().rootStack()) {
        if (page.key == key) return true;
    }
    return false;
}

}  // namespace

const Pod<TermActionsStore> termActionsStorePod([] { return std::make_shared<WordsServiceStore>(); });

TermActionsModel::TermActionsModel(QObject* parent) : QObject(parent) {}
// Writes through the shared flag, so a runToggle still waiting for its save sees that the model is
// gone.
TermActionsModel::~TermActionsModel() { *alive_ = false; }

void TermActionsModel::setTermId(qint64 id) {
    if (id == termId_) return;
    termId_ = id;
    term_ = guarded(termActionsLog(), QStringLiteral("Finding the term"), [id] { return termActionsStorePod().findTerm(id); });
    emit changed();
}

QString TermActionsModel::title() const { return term_ ? WordIsarX::displayText(*term_) : QString(); }
bool TermActionsModel::learned() const { return term_ && WordIsarX::isLearned(*term_); }

bool TermActionsModel::pictureAction() const {
    // Checked first, so the remote switch is not read while the extra action replaces the standard
    // ones.
    if (!standardActions()) return false;
    return guarded(termActionsLog(), QStringLiteral("Reading the own picture switch"),
                   [] { return remoteConfigPod().isOwnWordPictureEnabled(); }, false);
}

void TermActionsModel::toggleLearned(int sheetKey) {
    if (busy_ || !term_ || !standardActions()) return;
    // Set before the coroutine starts, because that may finish without suspending and clear the
    // flag itself; set afterwards, the flag would stay on and block further taps.
    busy_ = true;
    emit changed();
    [[maybe_unused]] QCoro::Task<void> running = runToggle(sheetKey);
}

QCoro::Task<void> TermActionsModel::runToggle(int sheetKey) {
    // The flag and the term are copied into the coroutine, so saving and closing the sheet need no
    // member after the wait.
    auto alive = alive_;
    const WordRef term = term_;
    const bool wasLearned = WordIsarX::isLearned(*term);
    try {
        auto saving = wasLearned ? termActionsStorePod().markAsRevisionNeeded(term) : termActionsStorePod().markAsLearned(term);
        co_await saving;
        if (sheetIsOpen(sheetKey)) appNavigationPod().closeSheet(sheetKey);
    } catch (const std::exception& e) {
        termActionsLog().error(QStringLiteral("Failed to change the term's learned state"), LogError(e));
        toastPresenterPod().showTranslatedErrorToast(QStringLiteral("common.errors.unknown"));
    }
    // Members are touched from here on, which is allowed only while the model exists.
    if (!*alive) co_return;
    busy_ = false;
    emit changed();
}

void TermActionsModel::edit(int sheetKey) {
    if (!term_) return;
    // Copied out so that the push needs nothing from the model once the sheet is closed.
    const qint64 id = term_->id;
    guarded(termActionsLog(), QStringLiteral("Opening the term update"), [id, sheetKey] {
        appNavigationPod().closeSheet(sheetKey);
        appNavigationPod().pushNamed(QStringLiteral("termUpdate"), {{QStringLiteral("termId"), QString::number(id)}});
    });
}

void TermActionsModel::openPicture(int sheetKey) {
    if (!term_ || !pictureAction()) return;
    const qint64 id = term_->id;
    guarded(termActionsLog(), QStringLiteral("Opening the term's picture"), [id, sheetKey] {
        if (sheetIsOpen(sheetKey)) appNavigationPod().closeSheet(sheetKey);
        WordPictureSheetModel::open(id);
    });
}

void TermActionsModel::openDeleteConfirmation(int sheetKey) {
    if (!term_) return;
    auto alive = alive_;
    const WordRef term = term_;
    ConfirmationModal::Options options;
    options.promptDescription = QStringLiteral("wordList.termTile.deleteConfirm");
    options.cancelLabel = QStringLiteral("wordList.termTile.cancelButton");
    // The callback holds the term and the key by value, so an answer given after the model is gone
    // still deletes the right term.
    [[maybe_unused]] QCoro::Task<void> asking = ConfirmationModal::openModal(
        QStringLiteral("wordList.termTile.deleteButton"),
        [term, sheetKey] {
            guarded(termActionsLog(), QStringLiteral("Deleting the term"), [&] {
                termActionsStorePod().deleteTerm(term);
                if (sheetIsOpen(sheetKey)) appNavigationPod().closeSheet(sheetKey);
            }, showErrorToast);
        },
        ModalRouteName::confirmTermDeletion, options);
}

void TermActionsModel::confirmDelete(int sheetKey) {
    if (!term_) return;
    guarded(termActionsLog(), QStringLiteral("Deleting the term"), [this, sheetKey] {
        // Starting the deletion comes first: if that throws, the sheet is not closed.
        termActionsStorePod().deleteTerm(term_);
        if (sheetIsOpen(sheetKey)) appNavigationPod().closeSheet(sheetKey);
    }, showErrorToast);
}

}  // namespace tavirol
