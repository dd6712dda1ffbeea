#pragma once
// What a term card says: the shown side on its own (coming on top, after a turn) under the
// preferences, and a tapped text always. The voice is behind `TermSpeaker`, silent by default.
#include "base/di/pod.h"
#include "shared/models/locale_code.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class TermSpeaker {
public:
    virtual ~TermSpeaker() = default;
    virtual void play(const QString& text, const LocaleCode& language, bool tapped) = 0;
};

extern const Pod<TermSpeaker> termSpeakerPod;

class TermCardSpeech : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Raised when the lesson preferences change, so that bindings on showsDetail follow.
    Q_PROPERTY(int preferencesRevision READ preferencesRevision NOTIFY preferencesChanged)
    // Screens under 670 high take the faces' smaller text styles.
    Q_PROPERTY(bool compactScreen READ compactScreen CONSTANT)
public:
    explicit TermCardSpeech(QObject* parent = nullptr);
    int preferencesRevision() const { return revision_; }
    bool compactScreen() const;

    // The side rule: speaks the top card's side when the preferences allow it.
    Q_INVOKABLE void speakSide(const QString& termType, bool front);
    // The tap rule: the top card's term ("origin"), translation or example; no preference check.
    Q_INVOKABLE void speakTap(const QString& target);
    // Whether the detail (its stored name) shows on the face (its name).
    Q_INVOKABLE bool showsDetail(const QString& face, const QString& detail) const;

signals:
    void preferencesChanged();

private:
    int revision_ = 0;
};

}  // namespace tavirol
