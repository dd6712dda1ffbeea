/*
 * Keeps the render specs of recordings and marks which one is current. saveAsCurrent rewrites the
 * recording's other specs and the given one together, so getCurrentByRecordingId can take the
 * first match.
 */
#include "shared/repositories/audio_render_specs_repository.h"

#include "base/time/clock.h"

namespace tavirol {

QCoro::Task<std::int64_t> AudioRenderSpecsRepository::saveAsCurrent(AudioRenderSpec spec) const {
    auto db = co_await database();
    const Instant now = clockPod().now();
    co_return db->writeTxn([&] {
        auto specs = db->collection<AudioRenderSpec>();
        auto others = specs.filter(AudioRenderSpecQuery::recordingIdEqualTo(spec.recordingId)).findAll();
        // The stored copy of this spec must not be demoted along with the rest. With specs 3 and 7
        // stored, saving 7 leaves only 3 in the list.
        std::erase_if(others, [&](const AudioRenderSpec& o) { return o.id == spec.id; });
        for (auto& other : others) {
            other.isCurrent = false;
            // The demoted specs and the new current one get the same instant, because it was read
            // once before the transaction.
            other.updatedAt = now;
        }
        if (!others.empty()) specs.putAll(others);
        spec.isCurrent = true;
        spec.updatedAt = now;
        return specs.put(spec);
    });
}

QCoro::Task<std::optional<AudioRenderSpec>> AudioRenderSpecsRepository::getCurrentByRecordingId(
    std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<AudioRenderSpec>()
        .filter(AudioRenderSpecQuery::recordingIdEqualTo(recordingId) && AudioRenderSpecQuery::isCurrentEqualTo(true))
        .findFirst();
}

QCoro::Task<std::optional<AudioRenderSpec>> AudioRenderSpecsRepository::getBySpecHash(QString specHash) const {
    auto db = co_await database();
    co_return db->collection<AudioRenderSpec>().filter(AudioRenderSpecQuery::specHashEqualTo(specHash)).findFirst();
}

}  // namespace tavirol
