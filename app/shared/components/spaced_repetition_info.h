#pragma once
// The spaced-repetition sheet's switch: on follows the saved lesson filling mode; turning it
// on saves the mode in the background (the sheet gives the click and the toast).
//
// The demonstration tile: a sample term whose memory runs down in seconds, asked for again
// every 10 s while the tile is shown.
#include "base/di/pod.h"
#include "shared/components/word_card.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavirol {

class SpacedRepetitionInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    explicit SpacedRepetitionInfoModel(QObject* parent = nullptr);
    bool enabled() const;
    Q_INVOKABLE void turnOn();

signals:
    void changed();
};

// Where the demonstration term comes from; by default WordsService's term of the current
// pair (never saved; its history and review times are set afresh on each call).
class DemonstrationTermSource {
public:
    virtual ~DemonstrationTermSource() = default;
    virtual QCoro::Task<WordRef> term() = 0;
};
extern const Pod<DemonstrationTermSource> demonstrationTermSourcePod;

class SpacedRepetitionDemonstrationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasTerm READ hasTerm NOTIFY changed)
    Q_PROPERTY(tavirol::TermTileModel* tile READ tile CONSTANT)
    // The refresh period in milliseconds (10 s).
    Q_PROPERTY(int refreshMs READ refreshMs WRITE setRefreshMs NOTIFY changed)
public:
    static constexpr int kRefreshMs = 10000;
    explicit SpacedRepetitionDemonstrationModel(QObject* parent = nullptr);
    ~SpacedRepetitionDemonstrationModel() override;

    bool hasTerm() const { return tile_.hasTerm(); }
    TermTileModel* tile() { return &tile_; }
    int refreshMs() const { return timer_.interval(); }
    void setRefreshMs(int ms);

signals:
    void changed();

private:
    QCoro::Task<void> ask();
    TermTileModel tile_;
    QTimer timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavirol
