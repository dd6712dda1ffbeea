/*
 * Chooses which map the home tab shows and keeps that choice current. follow() reads the remote
 * switch and the language pair and subscribes to that pair's map; read() copies the provider's
 * state into the fields from which mode() derives its answer. follow() runs at construction, on
 * each change of the pair and once more when remote configuration becomes ready.
 */
#include "word_map_view_model.h"

#include "services/firebase/remote_config.h"
#include "services/logger/logger_service.h"
#include "shared/services/profile_service.h"

#include <QPointer>

namespace tavirol {

namespace {
const DevLogger& wordMapViewModelLog() {
    static const DevLogger log(QStringLiteral("word_map"));
    return log;
}
}  // namespace

WordMapViewModel::WordMapViewModel(QObject* parent) : QObject(parent) {
    try {
        connect(currentLanguagePairProvider.get().get(), &CurrentLanguagePair::changed, this, [this] { follow(); });
    } catch (const std::exception& e) {
        wordMapViewModelLog().error(QStringLiteral("Could not follow the language pair"), LogError(e));
    }
    follow();
    // The switch is read again once remote configuration has its values.
    try {
        if (!remoteConfigPod().isReady()) {
            // The pointer is passed as a parameter, not captured: parameters are kept in the
            // coroutine's frame, while captures would die with this temporary lambda at the first
            // suspension. The QPointer turns null if the view model is destroyed during the wait.
            [](QPointer<WordMapViewModel> self) -> QCoro::Task<void> {
                auto waiting = remoteConfigPod().ready();
                co_await std::move(waiting);
                if (self) self->follow();
            }(QPointer<WordMapViewModel>(this));
        }
    } catch (const std::exception& e) {
        wordMapViewModelLog().error(QStringLiteral("Could not wait for remote configuration"), LogError(e));
    }
}

void WordMapViewModel::follow() {
    try {
        enabled_ = remoteConfigPod().isWordMapLandsEnabled();
        // Dropped before the key changes, so the old pair's subscription does not linger beside
        // the new one.
        subscription_.reset();
        if (!enabled_) {
            map_.reset();
            emit changed();
            return;
        }
        const LanguagePair pair = currentLanguagePairProvider().value();
        key_ = {LocaleX::fullLanguageCode(pair.originLanguage), LocaleX::fullLanguageCode(pair.translationLanguage)};
        subscription_ = wordMapProvider.listen(key_, [this] { read(); });
        // Takes over the provider's present state at once, without waiting for the subscription's
        // first call.
        read();
    } catch (const std::exception& e) {
        wordMapViewModelLog().error(QStringLiteral("Could not choose the map"), LogError(e));
        enabled_ = false;
        emit changed();
    }
}

void WordMapViewModel::read() {
    const auto value = wordMapProvider(key_);
    // Counts as loading only while there is no value, so a reload that still holds the earlier map
    // does not switch the mode back to "loading".
    loading_ = value.loading && !value.value;
    failed_ = value.hasError();
    map_ = failed_ ? nullptr : value.value.value_or(nullptr);
    emit changed();
}

QString WordMapViewModel::mode() const {
    // The switch is tested first because follow() leaves loading_ and failed_ as they were when it
    // turns the map off.
    if (!enabled_) return QStringLiteral("universe");
    if (loading_) return QStringLiteral("loading");
    if (failed_ || !map_ || map_->isEmpty()) return QStringLiteral("universe");
    return QStringLiteral("lands");
}

}  // namespace tavirol
