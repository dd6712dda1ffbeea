/*
 * Stores rendered audio artifacts and finds them by fingerprint or by recording. Saving and
 * activating are separate steps: saveArtifact writes isActive just as it was passed and leaves the
 * recording's other artifacts alone, while activateArtifact settles the flag for the whole
 * recording.
 */
#include "shared/repositories/audio_render_artifacts_repository.h"

namespace tavirol {

QCoro::Task<std::int64_t> AudioRenderArtifactsRepository::saveArtifact(AudioRenderArtifact artifact) const {
    auto task = save(std::move(artifact));
    co_return co_await task;
}

QCoro::Task<std::optional<AudioRenderArtifact>> AudioRenderArtifactsRepository::getBySpecHash(QString specHash) const {
    auto db = co_await database();
    co_return db->collection<AudioRenderArtifact>()
        .filter(AudioRenderArtifactQuery::specHashEqualTo(specHash))
        .findFirst();
}

QCoro::Task<std::optional<AudioRenderArtifact>> AudioRenderArtifactsRepository::getActiveByRecordingId(
    std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<AudioRenderArtifact>()
        .filter(AudioRenderArtifactQuery::recordingIdEqualTo(recordingId) &&
                AudioRenderArtifactQuery::isActiveEqualTo(true))
        .findFirst();
}

QCoro::Task<std::vector<AudioRenderArtifact>> AudioRenderArtifactsRepository::getByRecordingId(
    std::int64_t recordingId) const {
    auto db = co_await database();
    co_return db->collection<AudioRenderArtifact>().filter(AudioRenderArtifactQuery::recordingIdEqualTo(recordingId)).findAll();
}

QCoro::Task<void> AudioRenderArtifactsRepository::activateArtifact(std::int64_t artifactId) const {
    auto db = co_await database();
    db->writeTxn([&] {
        auto artifacts = db->collection<AudioRenderArtifact>();
        const auto artifact = artifacts.get(artifactId);
        // Leaving here ends the transaction with no record changed.
        if (!artifact) return;
        auto all = artifacts.filter(AudioRenderArtifactQuery::recordingIdEqualTo(artifact->recordingId)).findAll();
        // The list includes the chosen artifact itself, so one pass both sets and clears. With
        // artifacts 4, 5 and 6 on a recording, activating 5 writes false, true, false.
        for (auto& a : all) a.isActive = a.id == artifactId;
        artifacts.putAll(all);
    });
}

}  // namespace tavirol
