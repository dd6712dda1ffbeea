#pragma once
// What a pick-terms flow plays: the select sound of a card tap, the pronunciation of a
// picked word in the course's voice, and the word-added sound after a save. Bound by
// default to the application's player and text-to-speech; tests put a recorder in place.
#include "base/di/pod.h"

#include <QString>

namespace tavirol {

class PickTermsSounds {
public:
    virtual ~PickTermsSounds() = default;
    virtual void playSelectSound() = 0;
    // Speaks `text` in `locale` (a full code such as "es-ES"); nothing for an empty text.
    virtual void speak(const QString& text, const QString& locale) = 0;
    virtual void playWordAddedSound() = 0;
};
extern const Pod<PickTermsSounds> pickTermsSoundsPod;

}  // namespace tavirol
