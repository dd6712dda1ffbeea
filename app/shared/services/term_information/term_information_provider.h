#pragma once
// getOrGenerateTermInformationProvider: the lookup streams that screens watch while a term
// is looked up, one per lookup request. Equal requests share one stream and one lookup;
// a stream lives while a handle to it is held, and when the last handle goes its lookup is
// cancelled (a request under way fails with the cancel kind and the stream ends silently).
// A new stream starts its lookup on the next turn of the event loop; until its first update
// its latest() is none (loading).
#include "base/di/pod.h"
#include "shared/services/term_information/term_information_service.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace tavirol {

// The key of a lookup stream, compared by value.
struct TermLookupRequest {
    QString text;                                        // in the learned language, as typed
    std::optional<QString> translation;                  // in the translation language
    std::optional<TermLexicalCategory> lexicalCategory;
    bool forwardToAddTerm = false;                       // every update also goes to the add-term state
    std::optional<QString> lookupKey;                    // handed back with every forwarded update
    bool progressive = false;                            // the two-step lookup may be used

    bool operator==(const TermLookupRequest&) const = default;
    bool operator<(const TermLookupRequest& o) const {
        return std::tie(text, translation, lexicalCategory, forwardToAddTerm, lookupKey, progressive) <
               std::tie(o.text, o.translation, o.lexicalCategory, o.forwardToAddTerm, o.lookupKey, o.progressive);
    }
};

// The stream of one request: the latest update (none before the first) and a signal per update.
class TermLookupStream : public QObject {
    Q_OBJECT
public:
    explicit TermLookupStream(TermLookupRequest request) : request_(std::move(request)) {}
    const TermLookupRequest& request() const { return request_; }
    const std::optional<TermLookupUpdate>& latest() const { return latest_; }
    bool isDone() const { return done_; }

    // Called by the lookup runner.
    void push(const TermLookupUpdate& update) {
        latest_ = update;
        emit updated(update);
    }
    void finish() {
        done_ = true;
        emit finished();
    }

signals:
    void updated(const tavirol::TermLookupUpdate& update);
    void finished();

private:
    TermLookupRequest request_;
    std::optional<TermLookupUpdate> latest_;
    bool done_ = false;
};

class TermLookupStreams {
public:
    virtual ~TermLookupStreams() = default;
    // Receives each update of a stream with the request's lookupKey (the add-term state's
    // handleTermInformationChange); it must drop updates once its receiver is gone.
    using Forward = std::function<void(const TermLookupUpdate&, const std::optional<QString>& lookupKey)>;

    // A handle to the request's stream, made (and its lookup started) when none is held.
    // `forward` is taken only when the request asks for forwarding and the stream is made
    // by this call; it receives every update of the stream.
    virtual std::shared_ptr<TermLookupStream> watch(const TermLookupRequest& request, Forward forward = {}) const;
    // Whether a handle to the request's stream is held.
    bool isWatched(const TermLookupRequest& request) const;

    static inline const QString kDisposedReason = QStringLiteral("Disposed getOrGenerateTermInformationProvider");

private:
    mutable std::map<TermLookupRequest, std::weak_ptr<TermLookupStream>> streams_;
};

extern const Pod<TermLookupStreams> getOrGenerateTermInformationProvider;

}  // namespace tavirol
