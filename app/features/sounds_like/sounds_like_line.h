#pragma once
// What the sounds-like line under a term shows, decided here: the respelling when there is
// one, a single blank while the question is still being answered (so the line keeps its
// height), nothing otherwise. It peeks at what is known first and watches the per-query
// value only when nothing is.
#include "base/di/pod_family.h"
#include "features/sounds_like/sounds_like_service.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

class SoundsLikeLineModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The question, as soundsLikeQuery builds it; none (nothing shown) when incomplete.
    Q_PROPERTY(QString languageCode READ languageCode WRITE setLanguageCode NOTIFY queryChanged)
    Q_PROPERTY(QString readerLanguageCode READ readerLanguageCode WRITE setReaderLanguageCode NOTIFY queryChanged)
    Q_PROPERTY(QString term READ term WRITE setTerm NOTIFY queryChanged)
    Q_PROPERTY(QString transcription READ transcription WRITE setTranscription NOTIFY queryChanged)
    Q_PROPERTY(QString respelling READ respelling NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    // The text of the line: the respelling, " " while pending, else empty (line hidden).
    Q_PROPERTY(QString shownText READ shownText NOTIFY stateChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)

public:
    explicit SoundsLikeLineModel(QObject* parent = nullptr);

    QString languageCode() const { return languageCode_; }
    void setLanguageCode(const QString& v);
    QString readerLanguageCode() const { return readerLanguageCode_; }
    void setReaderLanguageCode(const QString& v);
    QString term() const { return term_; }
    void setTerm(const QString& v);
    QString transcription() const { return transcription_; }
    void setTranscription(const QString& v);

    // For C++ callers that hold a query already (the four texts follow it).
    void setQuery(const std::optional<SoundsLikeQuery>& query);
    const std::optional<SoundsLikeQuery>& query() const { return query_; }

    QString respelling() const { return respelling_; }
    bool pending() const { return pending_; }
    QString shownText() const;
    bool shown() const { return !shownText().isEmpty(); }

    void classBegin() override { complete_ = false; }
    void componentComplete() override;

signals:
    void queryChanged();
    void stateChanged();

private:
    void rebuild();
    void follow();
    void readValue();
    void setState(const QString& respelling, bool pending);

    QString languageCode_, readerLanguageCode_, term_, transcription_;
    std::optional<SoundsLikeQuery> query_;
    bool complete_ = true;
    bool followed_ = false;
    FamilySubscription subscription_;
    QString respelling_;
    bool pending_ = false;
};

}  // namespace tavirol
