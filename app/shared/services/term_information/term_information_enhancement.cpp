/*
 * Runs one completion per live record object and reports its status by signal. The family looks
 * the record up by address and either shares a completion that is still held or makes and starts a
 * new one, whose callback from the service updates the status.
 */
#include "shared/services/term_information/term_information_enhancement.h"

#include "shared/services/term_information/term_information_service.h"

#include <QPointer>

namespace tavirol {

const SingleTermInformationEnhancingFamily singleTermInformationEnchancingProvider;

TermInformationEnhancement::TermInformationEnhancement(std::shared_ptr<TermInformation> record)
    : record_(std::move(record)) {}

void TermInformationEnhancement::start() {
    if (started_) return;
    started_ = true;
    QPointer<TermInformationEnhancement> self(this);
    auto deliver = [self](AsynchorousActionStatus status) {
        if (!self) return;
        self->status_ = status;
        // Idle is final only for a null record or one that needs nothing, because the service also
        // sends idle ahead of fetching.
        self->done_ = status != AsynchorousActionStatus::fetching &&
                      (status != AsynchorousActionStatus::idle || !self->record_ ||
                       !TermInformationCompleteness::needsEnhancement(*self->record_));
        emit self->statusChanged();
    };
    // Runs on by itself; it holds the record, so a forgotten completion still stores it.
    auto running = termInformationServicePod().enhanceSingleTermInformationStream(record_, deliver);
    Q_UNUSED(running);
}

std::shared_ptr<TermInformationEnhancement> SingleTermInformationEnhancingFamily::operator()(
    const std::shared_ptr<TermInformation>& record) const {
    if (record) {
        if (auto it = live_.find(record.get()); it != live_.end()) {
            if (auto existing = it->second.lock()) return existing;
        }
    }
    std::erase_if(live_, [](const auto& entry) { return entry.second.expired(); });
    auto made = std::make_shared<TermInformationEnhancement>(record);
    // The map holds a weak reference, so the watchers decide the lifetime. A live completion holds
    // its record, so the address cannot pass to another record meanwhile.
    if (record) live_[record.get()] = made;
    made->start();
    return made;
}

}  // namespace tavirol
