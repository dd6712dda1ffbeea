/*
 * Reads and writes the system clipboard through Qt; without a clipboard object, writing does
 * nothing and reading gives an empty string.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tavirol {

void DesktopClipboard::setText(const QString& text) {
    if (auto* cb = QGuiApplication::clipboard()) cb->setText(text);
}

QString DesktopClipboard::text() const {
    auto* cb = QGuiApplication::clipboard();
    return cb ? cb->text() : QString();
}

const Pod<Clipboard> clipboardPod;

}  // namespace tavirol
