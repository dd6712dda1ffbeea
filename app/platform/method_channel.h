#pragma once
// Named channels between the application and the host's native code. The application calls
// a method by name with one argument (a QVariant: null, a bool, a number, a text, a list or
// a map) and gets one answer back, or a failure; the native side may also call methods of
// the application through the handler the application sets.
//
// On the desktop the native side is a `NativeChannelEnd` the host hands over in its
// context (host/channels/). A channel without a native end fails every call with
// MissingChannelImplementation, as a phone without the plug-in would.
#include "base/di/pod_family.h"
#include "base/errors/app_error.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace tavirol {

// The native side failed the call (its own error code and message).
class MethodChannelError : public AppError {
public:
    MethodChannelError(QString code, QString message)
        : AppError(QStringLiteral("%1: %2").arg(code, message)), code_(std::move(code)), message_(std::move(message)) {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }

private:
    QString code_;
    QString message_;
};

// Nothing on the native side answers this channel or method.
class MissingChannelImplementation : public AppError {
public:
    MissingChannelImplementation(const QString& channel, const QString& method)
        : AppError(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel)) {}
};

// The application's end of one named channel.
class MethodChannel {
public:
    // Answers a call of the native side; a failure goes back to the caller.
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

    virtual ~MethodChannel() = default;
    virtual QString name() const = 0;
    // Calls a native method; fails with MethodChannelError or MissingChannelImplementation.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;
    // The application's handler of native calls (an empty handler removes it).
    virtual void setMethodCallHandler(Handler handler) = 0;
};

// The native end of a channel on the desktop (the host's receivers).
class NativeChannelEnd {
public:
    virtual ~NativeChannelEnd() = default;
    // Answers a call of the application; throws MethodChannelError to fail it, or
    // MissingChannelImplementation for a method it does not know.
    virtual QCoro::Task<QVariant> onMethodCall(QString method, QVariant arguments) = 0;
    // The way to call the application's handler; the channel hands it over once.
    virtual void attach(MethodChannel::Handler callApplication) { (void)callApplication; }
};

// A channel whose other end runs in this process.
class LocalMethodChannel final : public MethodChannel {
public:
    LocalMethodChannel(QString name, std::shared_ptr<NativeChannelEnd> native);
    QString name() const override { return name_; }
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;
    void setMethodCallHandler(Handler handler) override;
    // What the native end calls; fails with MissingChannelImplementation without a handler.
    QCoro::Task<QVariant> callApplication(QString method, QVariant arguments);

private:
    QString name_;
    std::shared_ptr<NativeChannelEnd> native_;
    std::shared_ptr<Handler> handler_;
};

// One channel per name, kept for the life of the process. The composition root binds the
// host's native ends (overrideWith-free: `methodChannelEndsPod`); tests override the
// family with fakes.
extern const PodFamily<QString, std::shared_ptr<MethodChannel>> methodChannelPod;

// The native ends by channel name, as the host hands them over; none for a channel the
// host does not serve.
class MethodChannelEnds {
public:
    virtual ~MethodChannelEnds() = default;
    virtual std::shared_ptr<NativeChannelEnd> endOf(const QString& channel) const = 0;
};
extern const Pod<MethodChannelEnds> methodChannelEndsPod;

}  // namespace tavirol
