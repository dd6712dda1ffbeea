#pragma once
// The word of the day on the explore tab: reads the day's word for the current pair (a new
// request for every showing and every change of pair), says whether it is in the deck, and
// adds it with one tap: saved with the source "dailyWord" into the list named by the card's
// translated title. The add button is disabled while an addition runs; every failure ends
// in the error toast instead of reaching the global handler.
#include "base/di/pod_family.h"
#include "shared/services/daily_word_service/daily_word_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavirol {

// Opens a dictionary word's details (the explore screens' sense sheet).
class SenseDetailsSheet {
public:
    virtual ~SenseDetailsSheet() = default;
    virtual void open(const ExploreCollectionWordViewData& word, const LanguagePair& pair) = 0;
};
// Bound where the term sheets are composed; unbound, a tap only logs.
extern const Pod<SenseDetailsSheet> senseDetailsSheetPod;

// The word's details in the term sheet: the dictionary entry of its sense, or a lookup of
// its text when the sense gives none.
class TermSheetSenseDetails final : public SenseDetailsSheet {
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

    DailyWordKey key_;
    LanguagePair pair_;
    FamilySubscription subscription_;
    bool loading_ = true;
    std::optional<ExploreCollectionWordViewData> word_;
    bool adding_ = false;
};

}  // namespace tavirol
