/*
 * Writes analytics calls as JSON lines to a local file. The three public methods build their own
 * object and pass it to append, which adds the time; the write is done before the first
 * suspension.
 */
#include "platform/product_analytics_sink.h"

#include "base/time/clock.h"
#include "platform/cloud_common.h"

namespace tavirol {

const Pod<ProductAnalyticsSink> productAnalyticsSinkPod;

namespace {
Json textOrNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }
}  // namespace

DesktopProductAnalyticsSink::DesktopProductAnalyticsSink(std::function<QString()> file) : file_(std::move(file)) {
    // The path is asked for again at each append, so a supplied function may change its answer
    // between calls.
    if (!file_) file_ = [] { return cloud_files::cloudFolder() + QStringLiteral("/analytics.jsonl"); };
}

void DesktopProductAnalyticsSink::append(Json line) const {
    Json out = Json::object();
    out["at"] = cloud_files::isoUtc(clockPod().now()).toStdString();
    // Copied after the time, so a key "at" in the line would replace it.
    for (auto& [k, v] : line.items()) out[k] = v;
    cloud_files::appendJsonLine(file_(), out);
}

QCoro::Task<void> DesktopProductAnalyticsSink::logEvent(QString name, Json parameters) {
    append(Json{{"event", name.toStdString()}, {"parameters", parameters.is_null() ? Json::object() : parameters}});
    co_return;
}

QCoro::Task<void> DesktopProductAnalyticsSink::setUserId(std::optional<QString> id) {
    append(Json{{"userId", textOrNull(id)}});
    co_return;
}

QCoro::Task<void> DesktopProductAnalyticsSink::setUserProperty(QString name, std::optional<QString> value) {
    append(Json{{"userProperty", name.toStdString()}, {"value", textOrNull(value)}});
    co_return;
}

}  // namespace tavirol
