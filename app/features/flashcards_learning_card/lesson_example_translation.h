#pragma once
// The translation of a lesson card's example: the one stored on the term's information
// record, else fetched once (and saved on a stored record), kept for the run per record.
// A failure is logged and the card shows no line.
#include "base/di/pod_family.h"
#include "shared/models/term_information.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavirol {

// One information record as the family's key; records with the same id, languages, texts and
// example share an entry.
struct LessonExampleTranslationKey {
    std::shared_ptr<const TermInformation> record;

    bool operator<(const LessonExampleTranslationKey& other) const;
};

extern const FuturePodFamily<LessonExampleTranslationKey, std::optional<QString>> lessonExampleTranslationPod;

// What a card face hands to QML: an opaque value that carries the record.
QVariant lessonExampleSourceOf(std::shared_ptr<const TermInformation> record);

// The example translation line of a card face: give `source` (the face's "exampleSource") and
// whether the line is wanted; `text` is the translation, empty while unknown or when none.
class LessonExampleTranslationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY sourceChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit LessonExampleTranslationModel(QObject* parent = nullptr);

    QVariant source() const { return source_; }
    void setSource(const QVariant& source);
    bool active() const { return active_; }
    void setActive(bool active);
    QString text() const { return text_; }

signals:
    void sourceChanged();
    void textChanged();

private:
    void follow();
    void read();

    QVariant source_;
    bool active_ = false;
    std::optional<LessonExampleTranslationKey> key_;
    FamilySubscription subscription_;
    QString text_;
};

}  // namespace tavirol

Q_DECLARE_METATYPE(std::shared_ptr<const tavirol::TermInformation>)
