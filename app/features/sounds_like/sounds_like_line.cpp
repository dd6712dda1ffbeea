/*
 * Turns four texts into a query and keeps the respelling and pending flag that answer it. The
 * property setters go through rebuild, which may wait for QML to finish, while setQuery goes
 * straight to follow. follow takes a known answer at once or subscribes, and readValue then copies
 * each reported value into the state.
 */
#include "features/sounds_like/sounds_like_line.h"

namespace tavirol {

SoundsLikeLineModel::SoundsLikeLineModel(QObject* parent) : QObject(parent) {}

void SoundsLikeLineModel::setLanguageCode(const QString& v) {
    if (v == languageCode_) return;
    languageCode_ = v;
    rebuild();
}

void SoundsLikeLineModel::setReaderLanguageCode(const QString& v) {
    if (v == readerLanguageCode_) return;
    readerLanguageCode_ = v;
    rebuild();
}

void SoundsLikeLineModel::setTerm(const QString& v) {
    if (v == term_) return;
    term_ = v;
    rebuild();
}

void SoundsLikeLineModel::setTranscription(const QString& v) {
    if (v == transcription_) return;
    transcription_ = v;
    rebuild();
}

void SoundsLikeLineModel::setQuery(const std::optional<SoundsLikeQuery>& query) {
    // The fields are set directly, because the setters would rebuild a half-changed query after
    // each text.
    languageCode_ = query ? query->languageCode : QString();
    readerLanguageCode_ = query ? query->readerLanguageCode : QString();
    term_ = query ? query->text : QString();
    transcription_ = query ? query->transcription : QString();
    emit queryChanged();
    // query_ starts out empty, so a first empty query compares equal; followed_ still lets it
    // through once.
    if (query == query_ && followed_) return;
    query_ = query;
    follow();
}

void SoundsLikeLineModel::componentComplete() {
    complete_ = true;
    follow();
}

QString SoundsLikeLineModel::shownText() const {
    if (!respelling_.isEmpty()) return respelling_;
    return pending_ ? QStringLiteral(" ") : QString();
}

void SoundsLikeLineModel::rebuild() {
    emit queryChanged();
    auto query = soundsLikeQuery(languageCode_, readerLanguageCode_, term_, transcription_);
    if (query == query_ && followed_) return;
    query_ = std::move(query);
    // While QML sets the properties one by one, the question waits for the last of them.
    if (complete_) follow();
}

void SoundsLikeLineModel::follow() {
    followed_ = true;
    // The old subscription goes first, so the previous query can't keep updating the line,
    // whichever branch is taken.
    subscription_.reset();
    if (!query_) {
        setState({}, false);
        return;
    }
    if (auto known = soundsLikeServicePod().peek(*query_)) {
        setState(*known, false);
        return;
    }
    // Listening first keeps the value alive while this line reads it.
    subscription_ = soundsLikePod.listen(*query_, [this] { readValue(); });
    // Shows the current value or the pending blank now, without waiting for a change to be
    // reported.
    readValue();
}

void SoundsLikeLineModel::readValue() {
    if (!query_) return;
    const FamilyValue<QString> value = soundsLikePod(*query_);
    setState(value.valueOr(QString()), value.loading);
}

void SoundsLikeLineModel::setState(const QString& respelling, bool pending) {
    if (respelling == respelling_ && pending == pending_) return;
    respelling_ = respelling;
    pending_ = pending;
    emit stateChanged();
}

}  // namespace tavirol
