/*
 * Carries calls both ways between the application and a native end in the same process. Outgoing
 * calls go from invokeMethod to the end's onMethodCall; incoming ones reach the handler in a
 * shared slot, through the callback given to attach or through callApplication. Without an end or
 * a handler the call fails with MissingChannelImplementation.
 */
#include "platform/method_channel.h"

namespace tavirol {

LocalMethodChannel::LocalMethodChannel(QString name, std::shared_ptr<NativeChannelEnd> native)
    : name_(std::move(name)), native_(std::move(native)), handler_(std::make_shared<Handler>()) {
    if (!native_) return;
    // The native end keeps only a weak hold on the handler slot.
    std::weak_ptr<Handler> slot = handler_;
    // The slot is read at each call, so a handler set later is found, and a call after the channel
    // is gone fails cleanly.
    native_->attach([slot, name = name_](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        const auto handler = slot.lock();
        if (!handler || !*handler) throw MissingChannelImplementation(name, method);
        auto call = (*handler)(std::move(method), std::move(arguments));
        co_return co_await call;
    });
}

QCoro::Task<QVariant> LocalMethodChannel::invokeMethod(QString method, QVariant arguments) {
    if (!native_) throw MissingChannelImplementation(name_, method);
    // The local copy keeps the native end alive until the awaited call finishes, even if the
    // channel goes first.
    auto native = native_;
    auto call = native->onMethodCall(std::move(method), std::move(arguments));
    co_return co_await call;
}

// Replaces the content of the slot, not the slot itself, which the native end's weak hold points
// to.
void LocalMethodChannel::setMethodCallHandler(Handler handler) { *handler_ = std::move(handler); }

QCoro::Task<QVariant> LocalMethodChannel::callApplication(QString method, QVariant arguments) {
    const auto handler = handler_;
    if (!*handler) throw MissingChannelImplementation(name_, method);
    auto call = (*handler)(std::move(method), std::move(arguments));
    co_return co_await call;
}

const Pod<MethodChannelEnds> methodChannelEndsPod;

const PodFamily<QString, std::shared_ptr<MethodChannel>> methodChannelPod([](const QString& name) {
    std::shared_ptr<NativeChannelEnd> native;
    try {
        native = methodChannelEndsPod().endOf(name);
    } catch (const ServiceNotWiredError&) {
        // No host ends bound: every call fails as a missing implementation.
    }
    return std::shared_ptr<MethodChannel>(std::make_shared<LocalMethodChannel>(name, std::move(native)));
});

}  // namespace tavirol
