/*
 * Loads the details of one sense and presents them in a bottom sheet. openModal creates the model,
 * starts it and ties its life to the sheet. Each load looks at the user's stored term first, falls
 * back to the resolving service, and publishes its outcome in one step at the end. The properties
 * are worked out on reading from the loading flag, the details, the error and the current deck, so
 * a single changed() brings the whole sheet up to date.
 */
#include "features/explore/explore_sense_details.h"

#include "core/navigation/app_navigation.h"
#include "shared/helpers/guarded.h"
#include "shared/services/term_information/term_information_service.h"
#include "shared/services/words_service.h"

namespace tavirol {

void ExploreSenseDetailsSheet::openModal(const ExploreCollectionWordViewData& word, const LanguagePair& pair,
                                         std::int64_t senseId, std::function<void(const WordIsar&)> onTermAdded) {
    // The model has no parent; the coroutine below owns it. It is started before the sheet opens,
    // so the grid already holds the word's own text when QML binds to it.
    auto* model = new ExploreSenseDetailsViewModel();
    model->start(word, pair, senseId, std::move(onTermAdded));
    FlexibleSheetOptions options;
    options.initHeight = 0.7;
    options.maxHeight = 0.9;
    PageScreen screen{QUrl(QStringLiteral("qrc:/Tavirol/features/explore/ExploreSenseDetailsSheet.qml")),
                      {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model))}}};
    auto opening = appNavigationPod().openFlexibleBottomSheet(std::move(screen), ModalRouteName::termView, options);
    // The model goes with the sheet.
    [](QCoro::Task<QVariant> sheet, ExploreSenseDetailsViewModel* owned) -> QCoro::Task<void> {
        // The task and the model are passed as parameters, not captures, because the lambda object
        // is a temporary. Parameters live in the coroutine frame, whereas captures would dangle
        // after the first suspension.
        co_await std::move(sheet);
        // Deferred to the event loop, so the model is not destroyed beneath a handler that is
        // still running.
        owned->deleteLater();
    }(std::move(opening), model);
}

ExploreSenseDetailsViewModel::ExploreSenseDetailsViewModel(QObject* parent) : QObject(parent) {
    guarded(log_, QStringLiteral("Following the deck"), [&] {
        // A deck change reloads nothing; it only makes QML read inDeck and history again, and
        // these query the deck each time.
        connect(&wordsServicePod(), &WordsService::changed, this, &ExploreSenseDetailsViewModel::changed);
    });
    // The callback is looked up when a term is added, because start() sets it only after
    // construction. It may be empty, as openModal's default is.
    addButton_.setOnAdded([this](const WordIsar& term) {
        if (onTermAdded_) onTermAdded_(term);
    });
}

// A load still suspended shares this flag and stops when it resumes, before it touches the
// destroyed model.
ExploreSenseDetailsViewModel::~ExploreSenseDetailsViewModel() { *alive_ = false; }

// The constructor loads nothing, so this must be called first. The members are set before
// refresh(), which reads them at once.
void ExploreSenseDetailsViewModel::start(ExploreCollectionWordViewData word, LanguagePair pair, std::int64_t senseId,
                                         std::function<void(const WordIsar&)> onTermAdded) {
    word_ = std::move(word);
    pair_ = std::move(pair);
    senseId_ = senseId;
    onTermAdded_ = std::move(onTermAdded);
    refresh();
}

// Loading takes precedence, so details kept from an earlier load are not reported as shown during
// a refresh.
QString ExploreSenseDetailsViewModel::state() const {
    if (loading_) return QStringLiteral("loading");
    return details_ && error_.isEmpty() ? QStringLiteral("shown") : QStringLiteral("failed");
}

// The details' own sense id wins over the one the sheet was opened with, and text and translation
// take part in the match. Only the details are tested, so during a refresh the answer still refers
// to the previous ones.
bool ExploreSenseDetailsViewModel::inDeck() const {
    if (!details_) return false;
    return guarded(log_, QStringLiteral("Looking for the term in the deck"), [&] {
        const std::int64_t sense = details_->dictionarySenseId.value_or(senseId_);
        return wordsServicePod().findExistingTermInCurrentDeck(sense, details_->text, details_->translation) != nullptr;
    });
}

QString ExploreSenseDetailsViewModel::history() const {
    if (state() != QLatin1String("shown")) return {};
    return guarded(log_, QStringLiteral("Reading the term's answers"), [&] {
        const std::int64_t sense = details_->dictionarySenseId.value_or(senseId_);
        const WordRef term = wordsServicePod().findExistingTermInCurrentDeck(sense, details_->text, details_->translation);
        return term ? term->repetitions : QString();
    });
}

std::optional<WordReportTarget> ExploreSenseDetailsViewModel::reportTarget() const {
    if (state() != QLatin1String("shown")) return std::nullopt;
    WordReportTarget target = WordReportTarget::fromTermInformation(*details_);
    if (!target.senseId) target.senseId = senseId_;
    return target;
}

bool ExploreSenseDetailsViewModel::canReport() const {
    const auto target = reportTarget();
    return target && target->canReport();
}

// The target is built again at the tap, since the state may have changed after QML last read
// canReport.
void ExploreSenseDetailsViewModel::openReport() {
    const auto target = reportTarget();
    if (!target || !target->canReport()) return;
    guarded(log_, QStringLiteral("Opening the word report"), [&] { openWordReportSheet(*target); });
}

void ExploreSenseDetailsViewModel::refresh() {
    loading_ = true;
    error_.clear();
    // Fills the grid with what the word itself carries until the load brings the full details.
    grid_.setData(TermViewGridData::fromText(true, pair_.originLanguage, word_.text, word_.translation, word_.lexicalCategory));
    emit changed();
    // QCoro starts a task when it is called, so the object can be dropped here. Nobody awaits it,
    // which is why load() turns exceptions into an error text itself.
    auto running = load();
    Q_UNUSED(running);
}

QCoro::Task<void> ExploreSenseDetailsViewModel::load() {
    // The frame keeps its own reference to the flag, which therefore outlives the model. After
    // every await the flag must be checked before any member is used.
    std::shared_ptr<bool> alive = alive_;
    std::optional<TermInformation> found;
    QString error;
    try {
        std::optional<TermInformation> stored;
        // Ids below 1 stand for no sense id: with 0 the stored term is not looked up and the
        // request below carries nullopt, while 42 is used for both.
        if (senseId_ >= 1) {
            auto reading = wordsServicePod().getTermByRemoteSenseId(senseId_, pair_);
            const std::optional<WordIsar> term = co_await std::move(reading);
            if (term && term->information) stored = *term->information;
        }
        if (!*alive) co_return;
        // Incomplete stored details are not kept as a fallback; if resolving fails as well, the
        // load ends with an error and no details.
        if (stored && !TermInformationCompleteness::needsEnhancement(*stored)) {
            found = stored;
        } else {
            TermResolutionRequest request{pair_, senseId_ >= 1 ? std::optional(senseId_) : std::nullopt, word_.text,
                                          word_.translation, word_.lexicalCategory};
            auto resolving = termInformationServicePod().resolveTermInformation(std::move(request));
            const std::optional<TermResolutionResult> result = co_await std::move(resolving);
            if (!*alive) co_return;
            if (!result || result->validationError || !result->bundle) error = QStringLiteral("Sense details are unavailable");
            else found = result->bundle->main;
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Covers the path through the catch block too, which bypasses the checks inside the try.
    if (!*alive) co_return;
    loading_ = false;
    details_ = found;
    error_ = error;
    if (!error.isEmpty()) log_.warning(QStringLiteral("Sense details failed"), LogError(error));
    guarded(log_, QStringLiteral("Showing sense details"), [&] {
        // On failure the grid keeps the word's basic content and the add button's entry is left as
        // it was.
        if (details_) {
            grid_.setData(TermViewGridData::fromTermInformation(*details_));
            addButton_.setEntry(*details_);
        }
    });
    emit changed();
}

}  // namespace tavirol
