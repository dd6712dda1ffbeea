#pragma once
// Lookup streams that record what was asked for; the test delivers updates by hand through
// the recorded forwarding. Can be told to refuse to start a lookup.
#include "base/errors/app_error.h"
#include "shared/services/term_information/term_information_provider.h"

#include <vector>

namespace tavirol::test {

class RecordingLookupStreams final : public TermLookupStreams {
public:
    struct Watch {
        TermLookupRequest request;
        Forward forward;
        std::weak_ptr<TermLookupStream> stream;
    };
    std::shared_ptr<TermLookupStream> watch(const TermLookupRequest& request, Forward forward) const override {
        if (!failKey.isEmpty()) throw AppError("the lookup cannot start", failKey);
        auto stream = std::make_shared<TermLookupStream>(request);
        watches.push_back(Watch{request, std::move(forward), stream});
        return stream;
    }
    mutable std::vector<Watch> watches;
    // When set, watch throws an AppError with this key.
    QString failKey;
};

}  // namespace tavirol::test
