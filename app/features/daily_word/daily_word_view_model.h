#pragma once
// The word of the day on the explore tab: reads the day's word for the current pair (a new
// request for every showing and every change of pair), builds its word card with the
// word-list display choices (and the sense's dictionary details when the card shows
// examples, or definitions the word lacks), says whether it is in the deck, and adds it with
// one tap: saved with the source "dailyWord" into the list named by the card's translated
// title, then the word-added sound. The add button is disabled while an addition runs; every
// failure ends in the error toast instead of reaching the global handler. A tap opens the
// dictionary details of the word's sense.
#include "base/di/pod_family.h"
#include "features/explore/explore_word.h"
#include "shared/components/word_card.h"
#include "shared/models/user_preference.h"
#include "shared/services/daily_word_service/daily_word_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// Opens a dictionary word's details.
class SenseDetailsSheet {
public:
    virtual ~SenseDetailsSheet() = default;
    virtual void open(const ExploreCollectionWordViewData& word, const LanguagePair& pair) = 0;
};
// By default the explore screens' sense sheet (ExploreSenseDetailsOpener).
extern const Pod<SenseDetailsSheet> senseDetailsSheetPod;

// The explore screens' sheet of the word's sense, without an added-term action.
class ExploreSenseDetailsOpener final : public SenseDetailsSheet {
public:
    void open(const ExploreCollectionWordViewData& word, const LanguagePair& pair) override;
};

// What the card does with the user's terms; defaults to the words and word-lists services.
class DailyWordDeck {
public:
    virtual ~DailyWordDeck() = default;
    virtual bool hasSense(std::int64_t senseId) = 0;
    // The saved term's id.
    virtual QCoro::Task<std::int64_t> save(TermInformation information) = 0;
    virtual QCoro::Task<void> addToList(std::int64_t termId, QString listName) = 0;
};
extern const Pod<DailyWordDeck> dailyWordDeckPod;

class DailyWordViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "none" or "word"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString prefix READ prefix NOTIFY changed)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(QString definition READ definition NOTIFY changed)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString learningLocale READ learningLocale NOTIFY changed)
    Q_PROPERTY(bool inDeck READ inDeck NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    // The word card: the word with the display choices and the extra details.
    Q_PROPERTY(tavirol::WordCardContentModel* content READ content CONSTANT)
    // "have" when the deck holds the word's sense, else "pickable".
    Q_PROPERTY(QString pickState READ pickState NOTIFY changed)
    // The pronunciation button's text: the trimmed word, empty for none.
    Q_PROPERTY(QString audioText READ audioText NOTIFY changed)
public:
    explicit DailyWordViewModel(QObject* parent = nullptr);

    QString status() const;
    QString text() const { return word_ ? word_->text : QString(); }
    QString prefix() const { return word_ ? word_->prefix : QString(); }
    QString translation() const { return word_ ? word_->translation : QString(); }
    QString transcription() const { return word_ ? word_->transcription : QString(); }
    QString definition() const { return word_ ? word_->definition : QString(); }
    QUrl imageUrl() const;
    QString learningLocale() const;
    bool inDeck() const;
    bool adding() const { return adding_; }
    const std::optional<ExploreCollectionWordViewData>& word() const { return word_; }
    WordCardContentModel* content() { return &content_; }
    QString pickState() const { return inDeck() ? QStringLiteral("have") : QStringLiteral("pickable"); }
    QString audioText() const { return word_ ? word_->text.trimmed() : QString(); }
    // The sense's details that the card asks for, while it asks.
    std::optional<ExploreWordDetailsRequest> detailsRequest() const { return detailsRequest_; }

    // Runs the addition; ignored while one runs or without a word.
    Q_INVOKABLE void addToDeck();
    Q_INVOKABLE void openDetails();
    // The addition itself (tests await it).
    QCoro::Task<void> add();

signals:
    void changed();

private:
    void follow();
    void read();
    void readPreferences();
    // Watches the sense's details when the card shows them, then rebuilds the card.
    void refreshDetails();
    void updateContent();

    DailyWordKey key_;
    LanguagePair pair_;
    FamilySubscription subscription_;
    bool loading_ = true;
    std::optional<ExploreCollectionWordViewData> word_;
    bool adding_ = false;
    WordListPreferences preferences_;
    std::optional<ExploreWordDetailsRequest> detailsRequest_;
    FamilySubscription detailsSubscription_;
    std::optional<TermInformation> details_;
    WordCardContentModel content_;
};

}  // namespace tavirol
