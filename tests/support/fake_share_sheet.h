/*
 * Stands in for the platform's share, clipboard and toast services by writing down what the tested
 * code hands over. A share is recorded first and answered second, so one made to fail still shows
 * in the record. The clipboard holds a single text, and toasts go into one list per kind.
 */
#pragma once
// Fakes of the share sheet, the clipboard and the toast presenter for tests.
#include "platform/clipboard.h"
#include "platform/share_sheet.h"
#include "platform/toast_presenter.h"

#include <exception>
#include <functional>

namespace tavirol::test {

class FakeShareSheet final : public ShareSheet {
public:
    // One record serves both kinds of share: shareFiles leaves uri empty, shareUri leaves files,
    // subject and text empty.
    struct Call {
        QStringList files;
        QString subject;
        std::optional<QString> text;
        QUrl uri;
        QRectF origin;
    };
    ShareResultStatus status = ShareResultStatus::success;
    // When set, thrown by the next share.
    std::function<void()> failWith;
    std::vector<Call> calls;

    // A share does not clear failWith, so later ones call it too until the test resets it.
    QCoro::Task<ShareResultStatus> shareFiles(QStringList files, QString subject, std::optional<QString> text,
                                              QRectF origin) override {
        calls.push_back({files, subject, text, {}, origin});
        if (failWith) failWith();
        co_return std::as_const(status);
    }
    QCoro::Task<ShareResultStatus> shareUri(QUrl uri, QRectF origin) override {
        calls.push_back({{}, {}, {}, uri, origin});
        if (failWith) failWith();
        co_return std::as_const(status);
    }
};

class FakeClipboard final : public Clipboard {
public:
    QString value;
    void setText(const QString& text) override { value = text; }
    QString text() const override { return value; }
};

class FakeToastPresenter final : public ToastPresenter {
public:
    QStringList errors;
    QStringList infos;
    QStringList successes;
    // Holds the keys as given, not translated texts.
    QStringList translatedErrors;
    void showErrorToast(const QString& text) override { errors << text; }
    void showInfoToast(const QString& text) override { infos << text; }
    void showSuccessToast(const QString& text) override { successes << text; }
    void showTranslatedErrorToast(const QString& key) override { translatedErrors << key; }
};

}  // namespace tavirol::test
