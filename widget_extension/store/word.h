#pragma once
#include <QString>
#include <optional>

namespace tavirol::widget {

// One term as the widget shows it, decoded from the application's payload.
struct Word {
    QString text;
    QString translation;
    std::optional<QString> prefix;
    std::optional<QString> transcription;
    // File names (or paths: only the last component counts) in the picture and sound folders.
    std::optional<QString> picture;
    std::optional<QString> sound;

    bool operator==(const Word&) const = default;

    // The sample word of the current texts (WidgetTexts::current()): made once per process.
    static const Word& sample();
};

}  // namespace tavirol::widget
