#pragma once
// The add-term flow's fixture: the term store's, with the profile read, the pause before a
// lookup on a manual timer and the lookup streams recorded instead of sent.
#include "features/term_addition/term_addition_state.h"
#include "shared/term_store_test_base.h"
#include "support/fake_debounce_timers.h"
#include "support/fake_lookup_streams.h"

#include <memory>

namespace tavirol::test {

class TermAdditionTestBase : public TermStoreTest {
protected:
    void SetUp() override {
        TermStoreTest::SetUp();
        (void)profile();
        timers = std::make_shared<ManualDebounceTimers>();
        debounceTimersPod.overrideWith(timers);
        streams = std::make_shared<RecordingLookupStreams>();
        getOrGenerateTermInformationProvider.overrideWith(streams);
    }

    std::shared_ptr<ManualDebounceTimers> timers;
    std::shared_ptr<RecordingLookupStreams> streams;
};

}  // namespace tavirol::test
