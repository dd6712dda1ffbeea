#pragma once
// Asks in advance for the respellings of a lesson's terms, so that the sounds-like lines of
// its cards show at once. On only while lesson cards show the sounds-like detail on either
// side. Each stored term is asked for once while the prefetcher lives; when the detail is
// switched on again, the terms are asked for anew.
#include "features/sounds_like/sounds_like_service.h"
#include "services/logger/logger_service.h"
#include "shared/managers/repetition_word_card.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tavirol {

class SoundsLikePrefetcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The lesson's terms by id (QML); a term of the current deck is taken from the deck.
    Q_PROPERTY(QVariantList termIds READ termIds WRITE setTermIds NOTIFY termsChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit SoundsLikePrefetcher(QObject* parent = nullptr);

    QVariantList termIds() const;
    void setTermIds(const QVariantList& ids);
    // The lesson's terms (C++ callers); runs again once started.
    void setTerms(std::vector<WordRef> terms);
    const std::vector<WordRef>& terms() const { return terms_; }

    // Whether lesson cards show the sounds-like detail on the front or the back.
    bool active() const;

    // The first run, after the first frame; from then on every new list of terms and every
    // switch of the detail from off to on runs again.
    Q_INVOKABLE void start();
    // One run: the stored terms not asked for yet, their details loaded when missing (a term
    // whose details fail to load is skipped), handed to the service without waiting for the
    // answers. Ends when the questions are handed over.
    QCoro::Task<void> run();

signals:
    void termsChanged();
    void activeChanged();

private:
    void followPreferences();
    void onPreferencesChanged();

    std::vector<WordRef> terms_;
    QSet<std::int64_t> asked_;
    bool started_ = false;
    bool following_ = false;
    bool active_ = false;
    DevLogger log_{QStringLiteral("sounds-like")};
};

}  // namespace tavirol
