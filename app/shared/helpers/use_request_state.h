#pragma once
// One asynchronous request run from a view: a loading flag (reported on every change), the
// last result and the text of the last error. Every failure of a run, in beforeFetch, the
// request or onSuccess, ends in the error callback with the error's text; none reaches the
// caller of fetch. Runs are neither queued nor refused nor cancelled.
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tavirol {

template <class Result, class Param>
class UseRequestState {
public:
    using Request = std::function<QCoro::Task<Result>(Param)>;
    struct Callbacks {
        std::function<void(const QString&)> onError;
        std::function<void()> beforeFetch;
        std::function<void(const Result&)> onSuccess;
        std::function<void(bool)> onLoadingChanged;
    };

    UseRequestState(Request request, Callbacks callbacks)
        : request_(std::move(request)), callbacks_(std::move(callbacks)) {}

    bool isLoading() const { return loading_; }
    const QString& errorText() const { return error_; }
    const std::optional<Result>& result() const { return result_; }

    QCoro::Task<void> fetch(Param param) {
        try {
            if (callbacks_.beforeFetch) callbacks_.beforeFetch();
            setLoading(true);
            error_.clear();
            result_ = co_await request_(std::move(param));
            if (callbacks_.onSuccess) callbacks_.onSuccess(*result_);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        } catch (...) {
            fail(QStringLiteral("unknown"));
        }
        setLoading(false);
    }

private:
    void fail(const QString& text) {
        result_.reset();
        error_ = text;
        if (callbacks_.onError) callbacks_.onError(text);
    }
    void setLoading(bool loading) {
        if (loading == loading_) return;
        loading_ = loading;
        if (callbacks_.onLoadingChanged) callbacks_.onLoadingChanged(loading);
    }

    Request request_;
    Callbacks callbacks_;
    bool loading_ = false;
    QString error_;
    std::optional<Result> result_;
};

}  // namespace tavirol
