#pragma once
// The view models of the sound page and the listening sections.
// - SoundSectionModel: sounds, translation playback, sound effects (following sounds while
//   never set) and vibration, saved through UserPreferenceService; the positive sound
//   effect and the medium haptic come after the save, only when the switch ends up on.
// - ListeningSectionsModel: the listening settings (content types, number of plays, pause),
//   edited through the listening-settings source.
#include "services/logger/logger_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavirol {

class SoundSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sounds READ sounds NOTIFY changed)
    Q_PROPERTY(bool playTranslation READ playTranslation NOTIFY changed)
    Q_PROPERTY(bool soundEffects READ soundEffects NOTIFY changed)
    Q_PROPERTY(bool vibration READ vibration NOTIFY changed)
public:
    explicit SoundSectionModel(QObject* parent = nullptr);
    bool sounds() const;
    bool playTranslation() const;
    bool soundEffects() const;
    bool vibration() const;

    Q_INVOKABLE void toggleSounds();
    Q_INVOKABLE void togglePlayTranslation();
    Q_INVOKABLE void toggleSoundEffects();
    Q_INVOKABLE void toggleVibration();
    Q_INVOKABLE void openSelectVoice();

    QCoro::Task<void> switchSoundEffects();
    QCoro::Task<void> switchVibration();

signals:
    void changed();

private:
    DevLogger log_{QStringLiteral("sound_settings")};
};

class ListeningSectionsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playTerm READ playTerm NOTIFY changed)
    Q_PROPERTY(bool playTranslation READ playTranslation NOTIFY changed)
    Q_PROPERTY(bool playExample READ playExample NOTIFY changed)
    Q_PROPERTY(int repetitionCount READ repetitionCount NOTIFY changed)
    Q_PROPERTY(bool repetitionMinusDimmed READ repetitionMinusDimmed NOTIFY changed)
    Q_PROPERTY(bool repetitionPlusDimmed READ repetitionPlusDimmed NOTIFY changed)
    // The pause with one decimal at least: "0.0", "0.5", "3.0".
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(bool pauseMinusDimmed READ pauseMinusDimmed NOTIFY changed)
    Q_PROPERTY(bool pausePlusDimmed READ pausePlusDimmed NOTIFY changed)
public:
    explicit ListeningSectionsModel(QObject* parent = nullptr);
    bool playTerm() const;
    bool playTranslation() const;
    bool playExample() const;
    int repetitionCount() const;
    bool repetitionMinusDimmed() const { return repetitionCount() <= 1; }
    bool repetitionPlusDimmed() const { return repetitionCount() >= 10; }
    QString pauseText() const;
    static QString pauseTextOf(double seconds);
    bool pauseMinusDimmed() const;
    bool pausePlusDimmed() const;

    // "term", "translation" or "example".
    Q_INVOKABLE void toggleContent(const QString& which);
    Q_INVOKABLE void plusRepetition();
    Q_INVOKABLE void minusRepetition();
    Q_INVOKABLE void plusPause();
    Q_INVOKABLE void minusPause();

signals:
    void changed();

private:
    DevLogger log_{QStringLiteral("sound_settings")};
};

}  // namespace tavirol
