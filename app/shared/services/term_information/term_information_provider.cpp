/*
 * Hands out lookup streams by request and runs the lookup behind each. A new stream gets a deleter
 * that cancels its token, and the queued runLookup passes the service's updates into the stream as
 * long as that token is not cancelled. The map holds weak references, so it does not keep a stream
 * alive.
 */
#include "shared/services/term_information/term_information_provider.h"

namespace tavirol {

namespace {

QCoro::Task<void> runLookup(std::shared_ptr<TermInformationService> service, QPointer<TermLookupStream> stream,
                            std::shared_ptr<CancelToken> token, TermLookupRequest request,
                            TermLookupStreams::Forward forward) {
    const auto deliver = [stream, token, forward, key = request.lookupKey](const TermLookupUpdate& update) {
        // The token is needed beside the pointer: the deleter cancels at once but deletes later,
        // so the pointer can still be set after the last handle has gone.
        if (token->isCancelled() || !stream) return;
        if (forward) forward(update, key);
        if (stream) stream->push(update);
    };
    QCoro::Task<void> task = service->getOrGenerateTermInformation(token, request.lexicalCategory, request.progressive,
                                                                   request.text, request.translation, deliver);
    co_await task;
    if (stream && !token->isCancelled()) stream->finish();
}

}  // namespace

std::shared_ptr<TermLookupStream> TermLookupStreams::watch(const TermLookupRequest& request, Forward forward) const {
    std::erase_if(streams_, [](const auto& item) { return item.second.expired(); });
    if (auto it = streams_.find(request); it != streams_.end())
        if (auto held = it->second.lock()) return held;

    const bool empty = request.text.isEmpty() && request.translation.value_or(QString()).trimmed().isEmpty();
    // This stream is already finished when it is returned, so its watcher must read latest() and
    // isDone() and not wait for a signal.
    if (empty) {
        auto stream = std::shared_ptr<TermLookupStream>(new TermLookupStream(request),
                                                        [](TermLookupStream* s) { s->deleteLater(); });
        stream->push(TermLookupUpdate{std::nullopt, AsynchorousActionStatus::idle, std::nullopt});
        stream->finish();
        streams_[request] = stream;
        return stream;
    }

    auto token = std::shared_ptr<CancelToken>(new CancelToken, [](CancelToken* t) { t->deleteLater(); });
    // The deleter holds a share of the token, so the token is still there to cancel when the last
    // handle goes.
    auto stream = std::shared_ptr<TermLookupStream>(new TermLookupStream(request), [token](TermLookupStream* s) {
        token->cancel(kDisposedReason);
        s->deleteLater();
    });
    streams_[request] = stream;
    auto service = termInformationServicePod.get();
    if (!request.forwardToAddTerm) forward = {};
    // The lookup starts on the next turn of the event loop, so that whoever asked for the
    // stream follows it from its first update.
    QMetaObject::invokeMethod(
        stream.get(),
        [service = std::move(service), target = QPointer(stream.get()), token, request, forward = std::move(forward)] {
            // The last handle may go between queuing and this call; then no request is sent.
            if (token->isCancelled()) return;
            auto running = runLookup(service, target, token, request, forward);
        },
        Qt::QueuedConnection);
    return stream;
}

// An expired entry stays in the map until the next watch, so finding the key is not enough.
bool TermLookupStreams::isWatched(const TermLookupRequest& request) const {
    auto it = streams_.find(request);
    return it != streams_.end() && !it->second.expired();
}

const Pod<TermLookupStreams> getOrGenerateTermInformationProvider([] {
    return std::make_shared<TermLookupStreams>();
});

}  // namespace tavirol
