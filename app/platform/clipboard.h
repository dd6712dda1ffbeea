#pragma once
// The clipboard.
#include "base/di/pod.h"

#include <QString>

namespace tavirol {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

// The system clipboard of the running QGuiApplication.
class DesktopClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

extern const Pod<Clipboard> clipboardPod;

}  // namespace tavirol
