#pragma once
// Lookup streams that record what was asked for; the test delivers updates by hand through
// the recorded forwarding.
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
        auto stream = std::make_shared<TermLookupStream>(request);
        watches.push_back(Watch{request, std::move(forward), stream});
        return stream;
    }
    mutable std::vector<Watch> watches;
};

}  // namespace tavirol::test
