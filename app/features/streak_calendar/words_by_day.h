#pragma once
// The words per day of the current course's lessons, as the streak calendar follows them.
#include "base/di/pod.h"
#include "features/streak_calendar/streak_calendar_model.h"

#include <QObject>
#include <functional>

namespace tavirol {

class WordsByDaySource {
public:
    virtual ~WordsByDaySource() = default;
    // Calls `onWords` with the words per day of the current course and the signed-in user
    // (the empty id when nobody is signed in): at once, after every change of their lessons,
    // and anew after a change of course; an empty map without a course. The subscription
    // ends with `context`. A database failure is logged and ends it.
    virtual void listen(QObject* context, std::function<void(WordsByDay)> onWords);
};

extern const Pod<WordsByDaySource> wordsByDayPod;

}  // namespace tavirol
