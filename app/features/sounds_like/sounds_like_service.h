#pragma once
// How a term sounds, respelled in the letters of the reader's own language. Questions are
// gathered for a short moment and sent together (grouped by language pair, at most 50 a
// request); answers, and the answer that a term has none, are kept for the run, and the
// respellings across runs in the key-value preferences ("sounds_like_spellings_v1", at most
// 5000, the least recently stored dropped first). One key is in at most one request at a time.
#include "api/dictionaries/dictionaries_models.h"
#include "base/di/pod.h"
#include "base/di/pod_family.h"
#include "services/logger/logger_service.h"
#include "shared/models/term_information.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavirol {

// The question for one term; compared by value.
struct SoundsLikeQuery {
    QString languageCode;        // base language, lower case ("en")
    QString readerLanguageCode;  // the same, but Chinese keeps its region ("zh-TW")
    QString text;
    QString transcription;  // the first variant, or empty

    // The four fields joined by U+0001.
    QString key() const;
    bool operator==(const SoundsLikeQuery&) const = default;
    bool operator<(const SoundsLikeQuery& other) const {
        return std::tie(languageCode, readerLanguageCode, text, transcription) <
               std::tie(other.languageCode, other.readerLanguageCode, other.text, other.transcription);
    }
};

// None when the trimmed text or either language is empty. The transcription keeps only its
// first variant (cut at "•" or "·"), without slashes or square brackets around it.
std::optional<SoundsLikeQuery> soundsLikeQuery(const QString& languageCode, const QString& readerLanguageCode,
                                               const QString& text, const QString& transcription);
std::optional<SoundsLikeQuery> soundsLikeQueryOf(const std::optional<TermInformation>& details);

// The service's timing and limits; the defaults are the product's.
struct SoundsLikeSettings {
    int batchMs = 40;
    int saveMs = 2000;
    std::size_t maxEntries = 5000;
    std::size_t itemsPerRequest = 50;
};

inline const QString kSoundsLikeSpellingsKey = QStringLiteral("sounds_like_spellings_v1");

class SoundsLikeService : public QObject {
    Q_OBJECT
public:
    // Respells the items of one language pair; one text per item, in order.
    using Respell =
        std::function<QCoro::Task<std::vector<QString>>(QString languageCode, QString readerLanguageCode,
                                                        std::vector<RespellItem> items)>;

    explicit SoundsLikeService(Respell respell, SoundsLikeSettings settings = {}, QObject* parent = nullptr);

    // The respelling; the empty text when there is none; none when asking failed.
    QCoro::Task<std::optional<QString>> spell(SoundsLikeQuery query);
    // What is known now: the respelling, the empty text for a known miss, none otherwise.
    std::optional<QString> peek(const SoundsLikeQuery& query) const;
    // Asks for every query without waiting.
    void prefetch(const std::vector<SoundsLikeQuery>& queries);

private:
    using Result = std::optional<QString>;
    struct Waiting {
        std::shared_ptr<QPromise<Result>> promise;
        SoundsLikeQuery query;
    };

    void ensureLoaded();
    void flush();
    QCoro::Task<void> sendSlice(QString languageCode, QString readerLanguageCode, std::vector<Waiting> slice);
    void complete(const QString& key, const std::shared_ptr<QPromise<Result>>& promise, const Result& result);
    void store(const QString& key, const QString& respelling);
    void scheduleSave();
    void save();

    Respell respell_;
    SoundsLikeSettings settings_;
    bool loaded_ = false;
    // The cache in the order of storing, oldest first.
    std::list<std::pair<QString, QString>> cache_;
    std::unordered_map<QString, std::list<std::pair<QString, QString>>::iterator> index_;
    std::set<QString> misses_;
    std::map<QString, QFuture<Result>> underWay_;
    std::vector<QString> waitingOrder_;
    std::map<QString, Waiting> waiting_;
    QTimer batchTimer_;
    QTimer saveTimer_;
    DevLogger log_{QStringLiteral("sounds-like")};
};

extern const Pod<SoundsLikeService> soundsLikeServicePod;

// One value per query, released when nobody watches it: the respelling (the empty text for a
// known miss) is kept for the run; a failed answer is not, so the next watcher asks again.
extern const FuturePodFamily<SoundsLikeQuery, QString> soundsLikePod;

}  // namespace tavirol
