#pragma once
// The desktop's colour scheme and URL handler, as a test sets them.
#include "platform/desktop_look.h"

#include <QList>
#include <QUrl>

namespace tavirol::widget::test {

class FakeColorScheme final : public ColorScheme {
public:
    bool dark() const override { return dark_; }
    void set(bool dark) {
        if (dark == dark_) return;
        dark_ = dark;
        emit changed();
    }

private:
    bool dark_ = false;
};

class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

}  // namespace tavirol::widget::test
