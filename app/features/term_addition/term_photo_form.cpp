/*
 * Carries a photo from the choice of its source to words in the add-term field. start() asks for a
 * source if none is given and hands the languages to the controller, whose state changes come back
 * through onPhotoState(). A found result goes to usePhoto(), which fills the field, opens the word
 * list or keeps the things of an object photo. From then on the field's text decides what is
 * offered: the other words and the own-photo switch are worked out from it on each call, and
 * updateOwnPhoto() passes the outcome to the screen.
 */
#include "features/term_addition/term_photo_form.h"

#include "base/time/clock.h"
#include "core/navigation/app_navigation.h"
#include "shared/services/profile_service.h"
#include "shared/services/word_pictures/word_pictures_service.h"

namespace tavirol {

const Pod<PhotoKeeper> photoKeeperPod(
    [] { return std::make_shared<PhotoKeeper>(PhotoKeeper{&WordPicturesService::keepOnPhone}); });

namespace {
const QUrl kSourceSheetUrl(QStringLiteral("qrc:/Tavirol/features/term_addition/TermAdditionPhotoSourceSheet.qml"));

QCoro::Task<std::optional<PhotoSource>> askSourceWithSheet() {
    auto opening = appNavigationPod().openDynamicHeightModal(PageScreen{kSourceSheetUrl, {}},
                                                            ModalRouteName::termAdditionPhotoSource);
    const QVariant chosen = co_await opening;
    co_return photoSourceFrom(chosen);
}

// Wraps a plain callback as the task that the list's onSuccess has to return. The arguments are
// taken by value, so the task holds its own copies.
QCoro::Task<void> notifyNow(std::function<void(const WordRef&)> notify, WordRef term) {
    notify(term);
    co_return;
}
}  // namespace

std::optional<PhotoSource> photoSourceFrom(const QVariant& value) {
    const QString text = value.toString();
    if (text == QStringLiteral("camera")) return PhotoSource::camera;
    if (text == QStringLiteral("library")) return PhotoSource::library;
    return std::nullopt;
}

// With a word "dog", the text " Dog " matches. Of words that differ only in case, the first one
// wins.
std::optional<PhotoWord> TermAdditionPhotoThings::match(const QString& text) const {
    const QString wanted = text.trimmed().toLower();
    if (wanted.isEmpty()) return std::nullopt;
    for (const auto& w : words)
        if (w.text.toLower() == wanted) return w;
    return std::nullopt;
}

bool TermAdditionPhotoThings::isUsedFor(const PhotoWord& word) const {
    return usedFor && usedFor->toLower() == word.text.toLower();
}

TermAdditionPhotoFormModel::TermAdditionPhotoFormModel(QObject* parent)
    : QObject(parent), photo_(new TermPhotoWordsController({}, {}, {}, this)) {
    // If the switch cannot be read, enabled_ keeps its default of true and the form still offers
    // photos.
    try {
        enabled_ = termPhotoWordsEnabledProvider().value;
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Could not read whether photo reading is offered"), e);
    }
    askSource = &askSourceWithSheet;
    openList = &openPhotoListScreen;
    connect(photo_, &TermPhotoWordsController::stateChanged, this, &TermAdditionPhotoFormModel::onPhotoState);
}

TermAdditionPhotoFormModel::~TermAdditionPhotoFormModel() {
    *alive_ = false;
    // The controller is a child object and is deleted only after this destructor body, so its
    // running work is ended here first.
    photo_->dispose();
    if (screen_) screen_->setOwnPhoto(std::nullopt);
}

void TermAdditionPhotoFormModel::dropPhotoThings() {
    things_.reset();
    updateOwnPhoto();
}

TermAdditionStateNotifier* TermAdditionPhotoFormModel::addState() const { return screen_ ? screen_->state() : nullptr; }

void TermAdditionPhotoFormModel::setScreen(TermAdditionScreenModel* screen) {
    if (screen_ == screen) return;
    if (screen_) {
        // Both the screen and its state were connected in the block below, so both are cut;
        // otherwise the old screen's text would still drive this form.
        disconnect(screen_, nullptr, this, nullptr);
        disconnect(screen_->state(), nullptr, this, nullptr);
    }
    screen_ = screen;
    if (screen_) {
        connect(screen_->state(), &TermAdditionStateNotifier::fieldTextChanged, this, &TermAdditionPhotoFormModel::onFieldText);
        connect(screen_->state(), &TermAdditionStateNotifier::stateChanged, this, &TermAdditionPhotoFormModel::updateOwnPhoto);
        connect(screen_, &TermAdditionScreenModel::ownPhotoUsed, this, &TermAdditionPhotoFormModel::dropPhotoThings);
        // The text already in the new screen's field is the starting point, so it does not count
        // as a change later.
        lastText_ = screen_->state()->fieldText().trimmed();
        informationAtLastText_ = screen_->state()->state().termInformation;
    }
    emit changed();
}

void TermAdditionPhotoFormModel::onFieldText() {
    auto* s = addState();
    if (!s) return;
    const QString text = s->fieldText().trimmed();
    // Compared after trimming: an added space leaves the remembered information as it was.
    if (text != lastText_) {
        lastText_ = text;
        informationAtLastText_ = s->state().termInformation;
    }
    // Text in the field ends a notice of an earlier photo. A reading in progress goes on, since
    // reset() leaves it alone.
    if (!text.isEmpty()) photo_->reset();
    updateOwnPhoto();
}

QString TermAdditionPhotoFormModel::noticeKey() const {
    if (!enabled_ || !addState() || !addState()->fieldText().trimmed().isEmpty()) return {};
    switch (photo_->state().status) {
        case TermPhotoWordsStatus::nothing: return QStringLiteral("termAddition.photo.nothing");
        case TermPhotoWordsStatus::failed: return QStringLiteral("termAddition.photo.failed");
        case TermPhotoWordsStatus::dailyLimit: return QStringLiteral("termAddition.photo.dailyLimit");
        case TermPhotoWordsStatus::switchedOff: return QStringLiteral("termAddition.photo.switchedOff");
        case TermPhotoWordsStatus::permissionDenied: return QStringLiteral("termAddition.photo.permission.title");
        default: return {};
    }
}

bool TermAdditionPhotoFormModel::noticeOpensSettings() const {
    return photo_->state().status == TermPhotoWordsStatus::permissionDenied;
}

void TermAdditionPhotoFormModel::openSettings() { appNavigationPod().openAppSettings(); }

// With the words cup, plate and spoon and "Plate" in the field, this gives cup and spoon. A text
// that is none of the words gives an empty list.
QStringList TermAdditionPhotoFormModel::alsoWords() const {
    QStringList out;
    if (!things_ || !addState()) return out;
    const auto current = things_->match(addState()->fieldText());
    if (!current) return out;
    for (const auto& w : things_->words)
        if (w.text != current->text) out << w.text;
    return out;
}

bool TermAdditionPhotoFormModel::showOwnPhotoSwitch() const {
    auto* s = addState();
    if (!things_ || !things_->pictureFile || !s) return false;
    if (!things_->match(s->fieldText())) return false;
    const auto& info = s->state().termInformation;
    // Information equal to what was there when the text last changed keeps the switch hidden. It
    // shows when there is no information or when different information has arrived.
    return !info || info != informationAtLastText_;
}

bool TermAdditionPhotoFormModel::ownPhotoOn() const {
    if (!showOwnPhotoSwitch()) return false;
    const auto word = things_->match(addState()->fieldText());
    return word && things_->isUsedFor(*word);
}

// usedFor holds one word, so switching the photo on for a word takes it from the word that had it.
void TermAdditionPhotoFormModel::setOwnPhoto(bool on) {
    if (!things_ || !addState()) return;
    const auto word = things_->match(addState()->fieldText());
    if (!word) return;
    if (on) things_->usedFor = word->text;
    else things_->usedFor.reset();
    updateOwnPhoto();
}

void TermAdditionPhotoFormModel::updateOwnPhoto() {
    if (screen_) {
        // ownPhotoOn() is true only when things_ and its pictureFile are set, which is what makes
        // both dereferences valid.
        if (ownPhotoOn()) screen_->setOwnPhoto(TermAdditionOwnPhoto{*things_->pictureFile, things_->takenAt});
        else screen_->setOwnPhoto(std::nullopt);
    }
    emit changed();
}

// usedFor stays as it was: if the photo was meant for "cup" and "plate" is picked, the switch
// reads off until it is turned on for "plate".
void TermAdditionPhotoFormModel::pickAlso(const QString& text) {
    if (!things_) return;
    for (const auto& w : things_->words)
        if (w.text == text) return fillBox(w);
}

void TermAdditionPhotoFormModel::startPhoto(const QString& source) { start(photoSourceFrom(source)); }

QCoro::Task<void> TermAdditionPhotoFormModel::start(std::optional<PhotoSource> source) {
    if (!enabled_ || !addState()) co_return;
    if (screen_) screen_->fieldFocused();
    emit focusOutRequested();
    // The form can be destroyed while the sheet is open. The shared flag outlives it and has to be
    // tested before any member is touched.
    const auto alive = alive_;
    if (!source) {
        auto asking = askSource();
        source = co_await asking;
    }
    if (!*alive || !source || !addState()) co_return;
    emit photoStarting();
    auto* s = addState();
    // The direction is remembered from the start of the photo; fillBox() goes back to it if the
    // user switches sides during the reading.
    reversed_ = s->typingTranslation();
    const LanguagePair pair = currentLanguagePairProvider().value();
    const QString typing = s->textFieldLocaleCode();
    // The side that is not being typed: for a pair from German to English it is English, or German
    // when the typing is reversed.
    const QString other = LocaleX::fullLanguageCode(reversed_ ? pair.originLanguage : pair.translationLanguage);
    auto taking = photo_->takePhoto(*source, typing, LocaleX::fullLanguageCode(pair.originLanguage), other);
    co_await taking;
}

void TermAdditionPhotoFormModel::onPhotoState() {
    if (photo_->state().status == TermPhotoWordsStatus::found) {
        // Copied before reset(), which empties the controller's state. The reset signals again and
        // enters this method a second time, but with an idle state, so the words are used once.
        const TermPhotoWordsState found = photo_->state();
        photo_->reset();
        usePhoto(found);
    }
    emit changed();
}

void TermAdditionPhotoFormModel::fillBox(const PhotoWord& word) {
    auto* s = addState();
    if (!s) return;
    if (s->typingTranslation() != reversed_) s->toggleLanguageField();
    // The senses are handed over before the text, so they are in place when the text change is
    // announced.
    s->preferPhotoSenses(word.text, word.senseIds);
    s->replaceText(word.text);
}

QCoro::Task<void> TermAdditionPhotoFormModel::usePhoto(TermPhotoWordsState state) {
    if (state.words.empty()) co_return;
    const auto alive = alive_;
    // Written words have no picture to offer, so the things of an earlier object photo are dropped
    // before the field is filled or the list opens.
    if (state.kind != PhotoWordsKind::object) {
        things_.reset();
        updateOwnPhoto();
        if (state.words.size() == 1) {
            fillBox(state.words.front());
            co_return;
        }
        PhotoListPageParams params;
        params.words = state.words;
        params.photo = state.photo;
        params.reversed = reversed_;
        if (auto* s = addState(); s && s->onSuccess) {
            // The callback is copied into the list's parameters, so it does not depend on the
            // add-term state still being there when the list calls it.
            params.onSuccess = [notify = s->onSuccess](WordRef term) { return notifyNow(notify, std::move(term)); };
        }
        auto opening = openList(std::move(params));
        const auto outcome = co_await opening;
        if (*alive && outcome == TermAdditionPhotoListOutcome::newPhoto) {
            auto again = start(std::nullopt);
            co_await again;
        }
        co_return;
    }
    // The photo is meant for the first word from the start, but the switch stays hidden until
    // pictureFile is set below.
    TermAdditionPhotoThings things{state.words, clockPod().now(), std::nullopt, state.words.front().text};
    const Instant takenAt = things.takenAt;
    things_ = things;
    fillBox(state.words.front());
    updateOwnPhoto();
    if (!state.photo) co_return;
    std::optional<QString> file;
    try {
        file = photoKeeperPod().keep(*state.photo);
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("Could not keep the photo"), e);
    }
    // The file is attached only if things_ is still the set it was made for, told by time and
    // words. If keeping failed, the words stay and no photo is offered.
    if (!*alive || !file || !things_ || things_->takenAt != takenAt || things_->words != state.words) co_return;
    things_->pictureFile = file;
    updateOwnPhoto();
}

}  // namespace tavirol
