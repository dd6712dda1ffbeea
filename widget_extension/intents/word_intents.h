#pragma once
// The actions of the widget's three buttons. They run inside the widget program, never
// open the application, are not offered to the system's shortcuts and search, and always
// end with an empty result. They ask for no reload: the framework rebuilds the timeline
// after an action has run.
#include <QString>
#include <functional>

namespace tavirol::widget {

class WordStore;
class WordSpeaker;

struct IntentTraits {
    static constexpr bool isDiscoverable = false;
    static constexpr bool opensApp = false;
};

struct PreviousWordIntent : IntentTraits {
    static inline const QString title = QStringLiteral("Previous word");
    void perform(WordStore& store) const;
};

struct NextWordIntent : IntentTraits {
    static inline const QString title = QStringLiteral("Next word");
    void perform(WordStore& store) const;
};

// An audio-playback action: it lasts as long as the word plays, plus a short margin.
struct SpeakWordIntent : IntentTraits {
    static inline const QString title = QStringLiteral("Listen");
    static inline const QString soundTitle = QStringLiteral("Sound");
    static constexpr bool playsAudio = true;
    // The file name of the sound in the sound folder.
    QString sound;
    void perform(WordSpeaker& speaker, std::function<void()> done) const;
};

}  // namespace tavirol::widget
