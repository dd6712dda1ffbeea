#pragma once
// The home tab's map: the word-lands map when remote configuration turns it on and the
// current pair's map loads with words, else the universe map (a failed or empty map too;
// the pair's map is not asked for again in the run).
#include "base/di/pod_family.h"
#include "features/word_map/data/word_map_repository.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class WordMapViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "lands" or "universe"
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    // Changes with the pair, so that a new pair builds a fresh map.
    Q_PROPERTY(QString mapKey READ mapKey NOTIFY changed)
public:
    explicit WordMapViewModel(QObject* parent = nullptr);

    QString mode() const;
    QString mapKey() const { return key_.languageCode + QStringLiteral("__") + key_.translationLanguageCode; }
    // The map shown in "lands" mode.
    WordMapDataRef map() const { return map_; }
    const WordMapKey& key() const { return key_; }

signals:
    void changed();

private:
    void follow();
    void read();

    bool enabled_ = false;
    WordMapKey key_;
    FamilySubscription subscription_;
    bool loading_ = false;
    bool failed_ = false;
    WordMapDataRef map_;
};

}  // namespace tavirol
