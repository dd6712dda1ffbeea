#pragma once
// PublicDeckApi: the public-deck family of the older backend under "/public-deck". A thin
// layer over ApiService (address, headers, time-outs and token renewal are its own).
// Language codes are sent as given; callers pass canonical language subtags.
//
// A deck id goes into a path as one percent-encoded segment; an id that is empty, "." or
// "..", or holds a control character, is refused with ArgumentException before any request.
#include "api/api_service.h"
#include "api/public_deck/public_deck_models.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

namespace tavirol {

class PublicDeckApi {
public:
    static inline const QString kPrefix = QStringLiteral("/public-deck");

    explicit PublicDeckApi(std::shared_ptr<ApiService> api, QString prefix = kPrefix);

    // Failures (transport, a body that is not a list, a deck that does not read) reach the
    // caller. The query keys go in the order learning, translation, offset, limit, search
    // (sent also when "").
    QCoro::Task<std::vector<PublicDeckAllInfoModel>> getAllPublicDecks(QString learningLanguageCode,
                                                                      QString translationLanguageCode, int limit,
                                                                      int offset, QString search);
    // Every failure is logged and gives the empty list.
    QCoro::Task<std::vector<PublicDeckAllInfoModel>> getVisitedPublicDecks(QString learningLanguageCode,
                                                                          QString translationLanguageCode);
    QCoro::Task<std::vector<PublicDeckAllInfoModel>> getUserDecks(QString learningLanguageCode,
                                                                 QString translationLanguageCode);
    // One deck by id ("/deck/<id>"); failures (a missing deck among them) reach the caller.
    QCoro::Task<PublicDeckAllInfoModel> getPublicDeckById(QString deckId);
    // The terms in the answer's order.
    QCoro::Task<std::vector<PublicDeckTermModel>> getDeckTerms(QString deckId);
    QCoro::Task<PublicDeckAllInfoModel> createPublicDeck(CreatePublicDeckModel model);
    QCoro::Task<void> updateDeck(UpdatePublicDeckModel model);
    QCoro::Task<void> deleteDeck(QString deckId);
    QCoro::Task<PublicDeckAllInfoModel> setPublicDeckPublicVisibility(QString deckId, bool isPublic);
    // Sources in use: "explore", "link", "owner_link".
    QCoro::Task<void> visitDeck(QString deckId, QString source);

    // "/deck/<id>" style segment of a deck id; throws ArgumentException for an unusable id.
    static QString deckSegment(const QString& deckId);

private:
    QCoro::Task<std::vector<PublicDeckAllInfoModel>> deckList(QString path, std::vector<std::pair<QString, QString>> query);

    std::shared_ptr<ApiService> api_;
    QString prefix_;
    DevLogger log_{QStringLiteral("public-deck-api")};
};

extern const Pod<PublicDeckApi> publicDeckApiPod;

}  // namespace tavirol
