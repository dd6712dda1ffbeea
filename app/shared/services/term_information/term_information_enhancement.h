#pragma once
// The completion of one stored record while a sheet shows it: its status as the sheet
// watches it. Watchers of the same record object share one completion; when the last one
// lets go, the completion is forgotten, but a refresh already under way still finishes and
// stores the record.
#include "shared/models/term_information.h"
#include "shared/services/term_information/asynchorous_action_status.h"

#include <QObject>
#include <map>
#include <memory>

namespace tavirol {

class TermInformationEnhancement : public QObject {
    Q_OBJECT
public:
    explicit TermInformationEnhancement(std::shared_ptr<TermInformation> record);

    AsynchorousActionStatus status() const { return status_; }
    // True once the status is final (a record that needs nothing ends at idle).
    bool isDone() const { return done_; }
    const std::shared_ptr<TermInformation>& record() const { return record_; }

    // Runs the completion once (the family calls it).
    void start();

signals:
    void statusChanged();

private:
    std::shared_ptr<TermInformation> record_;
    AsynchorousActionStatus status_ = AsynchorousActionStatus::idle;
    bool started_ = false;
    bool done_ = false;
};

// Keyed by the record object's identity; a null record gives a finished idle completion.
class SingleTermInformationEnhancingFamily {
public:
    std::shared_ptr<TermInformationEnhancement> operator()(const std::shared_ptr<TermInformation>& record) const;

private:
    mutable std::map<const TermInformation*, std::weak_ptr<TermInformationEnhancement>> live_;
};

extern const SingleTermInformationEnhancingFamily singleTermInformationEnchancingProvider;

}  // namespace tavirol
